/*
 * Keeps one JSON object on disk as the preferences store. Loading returns the parsed object, or
 * renames an unusable file aside and returns an empty object, so a later write cannot overwrite
 * what the user had. Writing streams the entries through a block buffer into a temporary file,
 * which takes the place of the stored one only on commit. Failures leave as std::runtime_error.
 */
#include "preferences_file.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <ostream>
#include <stdexcept>
#include <streambuf>

#include <sys/stat.h>

#include "prefs/app_data.h"
#include "prefs/json_depth.h"

namespace prefs::detail {
namespace {

std::runtime_error failure(const char* what, const QString& path, const QString& reason) {
    return std::runtime_error(std::string(what) + " \"" +
                              QDir::toNativeSeparators(path).toStdString() +
                              "\": " + reason.toStdString());
}

// Moves an unusable file out of the way under a name that no earlier one has taken.
QString keepAside(const QString& path) {
    // The time has a resolution of one second, so a second file set aside within the same second
    // needs a number: the plain name is tried first, then the same name with -2, -3 and so on up
    // to -1000.
    const QString base = path + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = n == 1 ? base : base + u'-' + QString::number(n);
        // exists() follows links and reports false for a dangling one, so isSymLink() is asked
        // too.
        if (QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink())
            continue;
        // QFile::rename() refuses an existing target, so an earlier copy survives even if the
        // check above is out of date.
        QFile file(path);
        if (file.rename(candidate))
            return candidate;
        if (QFileInfo(candidate).exists())
            continue;  // taken meanwhile
        throw failure("Could not keep aside the unreadable preferences file", path,
                      file.errorString());
    }
    throw failure("Could not keep aside the unreadable preferences file", path,
                  QStringLiteral("too many earlier copies"));
}

}  // namespace

std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat info {};
    // stat() follows links, so the identity is that of the target. Any stat failure gives none,
    // not only a missing file.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    FileIdentity id;
    id.device = uint64_t(info.st_dev);
    id.inode = uint64_t(info.st_ino);
    id.size = int64_t(info.st_size);
#ifdef Q_OS_WIN
    // Whole seconds here: two changes within one second get the same value.
    id.mtimeNs = int64_t(info.st_mtime) * 1000000000;
#else
    // For example, 2 s and 5 ns become 2000000005.
    id.mtimeNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
#endif
    return id;
}

bool makeFolderOf(const QString& path) {
    return makeOwnerOnlyPath(QFileInfo(path).absolutePath());
}

Loaded loadDocument(const QString& path) {
    Loaded loaded;
    QFile file(path);
    // A missing file is the normal first start: the result is an empty object with keptAside still
    // false.
    if (!file.exists())
        return loaded;
    if (!file.open(QIODevice::ReadOnly)) {
        throw failure("Could not read the preferences file", path, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error. Without this check a half-read file would
    // be taken for broken JSON and moved away.
    if (file.error() != QFileDevice::NoError) {
        throw failure("Could not read the preferences file", path, file.errorString());
    }
    // Closed before keepAside() may rename it, which some systems refuse for an open file.
    file.close();

    QString problem;
    // The depth is tested on the raw text, before a document is built from it. A file of zero
    // bytes is not valid JSON and is kept aside too.
    if (nestsDeeperThan(std::string_view(bytes.constData(), size_t(bytes.size())))) {
        problem = QStringLiteral("it nests deeper than %1 levels").arg(kMaxJsonDepth);
    } else {
        try {
            Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
            if (doc.is_object()) {
                loaded.doc = std::move(doc);
                return loaded;
            }
            problem = QStringLiteral("its top level is not a JSON object");
        } catch (const Json::parse_error& e) {
            // The byte offset only: the parser's own text quotes the file's content.
            problem = QStringLiteral("it is not valid JSON (error at byte %1)").arg(e.byte);
        } catch (const Json::exception&) {
            // parse_error derives from Json::exception and so has to be caught first; a number
            // such as 1e999 ends up here.
            problem = QStringLiteral("it holds a number beyond the range of a double");
        }
    }
    // If this throws, the file is still in place and the caller gets no empty document to write
    // over it.
    const QString aside = keepAside(path);
    qWarning().noquote() << "Preferences file" << QDir::toNativeSeparators(path)
                         << "could not be used because" << problem << "- kept aside as"
                         << QDir::toNativeSeparators(aside) << "and starting with no preferences";
    loaded.keptAside = true;
    return loaded;
}

namespace {

// An output stream into a file, in blocks.
class DeviceBuffer final : public std::streambuf {
public:
    explicit DeviceBuffer(QIODevice& device) : m_device(device) {
        setp(m_block, m_block + sizeof m_block);
    }
    // std::ostream records a write error in its state and does not throw by default, so
    // writeDocument() asks here before it commits.
    bool failed() const { return m_failed; }

protected:
    // Runs when the block is full: the block is written out, then `c` becomes the first character
    // of the emptied one. An eof argument only flushes.
    int_type overflow(int_type c) override {
        if (!flushBlock())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return flushBlock() ? 0 : -1; }

private:
    // The block is emptied even when the write fails, and m_failed stays set from then on, so one
    // lost block spoils the whole file.
    bool flushBlock() {
        const qint64 n = pptr() - pbase();
        if (n > 0 && m_device.write(pbase(), n) != n)
            m_failed = true;
        setp(m_block, m_block + sizeof m_block);
        return !m_failed;
    }

    QIODevice& m_device;
    char m_block[1 << 16];
    bool m_failed = false;
};

}  // namespace

void writeDocument(const QString& path, const std::vector<Entry>& entries,
                   const std::string& keyForErrors) {
    if (!makeFolderOf(path)) {
        const QString folder = QFileInfo(path).absolutePath();
        throw failure(
            "Could not create the folder of the preferences file", path,
            QStringLiteral("mkpath failed for \"%1\"").arg(QDir::toNativeSeparators(folder)));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw failure("Could not write the preferences file", path, file.errorString());
    }
    // The temporary file becomes the stored one: owner-only before any byte is in it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    DeviceBuffer buffer(file);
    {
        std::ostream out(&buffer);
        try {
            // A value that is not valid UTF-8 throws here; the file is then never committed.
            bool first = true;
            for (const Entry& entry : entries) {
                // The opening brace comes with the first entry and the comma before each later
                // one, so no entries at all give just "{}".
                out << (first ? "{\n  " : ",\n  ");
                first = false;
                out << Json(*entry.key) << ": " << *entry.value;
            }
            out << (first ? "{}\n" : "\n}\n");
            // Needed because destroying the stream does not flush: the last, partly filled block
            // would be lost.
            out.flush();
        } catch (const Json::exception&) {
            file.cancelWriting();
            // The key may itself be the invalid text, so it is dumped with the replacing handler;
            // the strict default would throw again here.
            throw std::runtime_error("Could not store the preference " +
                                     Json(keyForErrors)
                                         .dump(-1, ' ', false, Json::error_handler_t::replace) +
                                     ": its key or value is not valid UTF-8");
        }
    }
    // Unwritten data or a failed rename: the old file stays as it was.
    if (buffer.failed() || !file.commit()) {
        // When a block failed, the || has skipped commit() altogether.
        file.cancelWriting();
        throw failure("Could not write the preferences file", path, file.errorString());
    }
}

}  // namespace prefs::detail

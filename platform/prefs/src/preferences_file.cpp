/*
 * Loads the preferences file and rewrites it with one key changed at a time. loadDocument tells
 * apart a missing file (empty document), a file that cannot be read (exception) and one whose
 * content is unusable, which keepAside renames so that a later write cannot replace it.
 * writeDocument streams the caller's document with the change applied through QSaveFile, which
 * swaps the new file in on commit.
 */
#include "preferences_file.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace prefs::detail {
namespace {

std::runtime_error failure(const char* what, const QString& path, const QString& reason) {
    return std::runtime_error(std::string(what) + " \"" +
                              QDir::toNativeSeparators(path).toStdString() +
                              "\": " + reason.toStdString());
}

// Moves an unusable file out of the way under a name that no earlier one has taken.
QString keepAside(const QString& path) {
    const QString base = path + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Tries the time-stamped name first, then the same name with -2, -3 and so on up to -1000.
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = n == 1 ? base : base + u'-' + QString::number(n);
        // exists() follows links, so a link whose target is gone needs the second test to count as
        // taken.
        if (QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink())
            continue;
        QFile file(path);
        // QFile::rename does not overwrite an existing file, so a name taken since the check above
        // makes it fail, and the next number is tried.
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

Json loadDocument(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return Json::object();
    if (!file.open(QIODevice::ReadOnly)) {
        throw failure("Could not read the preferences file", path, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw failure("Could not read the preferences file", path, file.errorString());
    }
    file.close();

    QString problem;
    try {
        // An empty file is a parse error as well and is kept aside, not taken for an empty
        // document.
        Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
        if (doc.is_object())
            return doc;
        problem = QStringLiteral("its top level is not a JSON object");
    } catch (const Json::parse_error& e) {
        // The byte offset only: the parser's own text quotes the file's content.
        problem = QStringLiteral("it is not valid JSON (error at byte %1)").arg(e.byte);
    }
    const QString aside = keepAside(path);
    qWarning().noquote() << "Preferences file" << QDir::toNativeSeparators(path)
                         << "could not be used because" << problem << "- kept aside as"
                         << QDir::toNativeSeparators(aside) << "and starting with no preferences";
    return Json::object();
}

void writeDocument(const QString& path, const Json& doc, const std::string& key,
                   const Json* value) {
    try {
        // Serialised before the file is opened: invalid UTF-8 must fail without touching it.
        const std::string keyText = Json(key).dump();
        const std::string valueText = value ? value->dump() : std::string();

        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            throw failure(
                "Could not create the folder of the preferences file", path,
                QStringLiteral("mkpath failed for \"%1\"").arg(QDir::toNativeSeparators(folder)));
        }
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            throw failure("Could not write the preferences file", path, file.errorString());
        }
        bool first = true;
        // Write results are not checked here: QSaveFile remembers a failed write and commit() then
        // reports it.
        auto put = [&](const std::string& k, const std::string& v) {
            file.write(first ? "{\n  " : ",\n  ");
            first = false;
            file.write(k.data(), qint64(k.size()));
            file.write(": ", 2);
            file.write(v.data(), qint64(v.size()));
        };
        bool placed = false;
        // A changed key keeps its place and a new one goes last, as in doc itself once the caller
        // applies the change. With app.a = 1 and app.b = 2, setting app.a to 5 writes app.a and
        // then app.b; adding app.c puts it after app.b.
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() == key) {
                if (value)
                    put(keyText, valueText);
                placed = true;
            } else {
                put(Json(it.key()).dump(), it.value().dump());
            }
        }
        if (value && !placed)
            put(keyText, valueText);
        // first is still true when nothing was put, as after removing the only key; the whole
        // empty object is then written here.
        file.write(first ? "{}\n" : "\n}\n");
        // Unwritten data or a failed rename: the old file stays as it was.
        if (!file.commit()) {
            throw failure("Could not write the preferences file", path, file.errorString());
        }
    } catch (const Json::exception&) {
        // The replace handler substitutes bad bytes, so that dumping the key for the message
        // cannot throw again.
        throw std::runtime_error("Could not store the preference " +
                                 Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) +
                                 ": its key or value is not valid UTF-8");
    }
}

}  // namespace prefs::detail

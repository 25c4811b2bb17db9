/*
 * Chooses a font family for each of the three faces of a document and builds QFonts from them. For
 * each face in turn, loadDocumentFonts tries the printing service, then the Noto file in the
 * system folder, then the bare name Helvetica, so one document can mix sources. Bytes from either
 * source pass through the same registration step, which returns the family name Qt gives them. The
 * folder override and the registration cache are function-local statics shared by the whole
 * process.
 */
#include "printing/document_fonts.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace printing {
namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

const char* fileName(Face face) {
    switch (face) {
        case Face::Bold:
            return "NotoSans-Bold.ttf";
        case Face::Italic:
            return "NotoSans-Italic.ttf";
        case Face::Regular:
            break;
    }
    return "NotoSans-Regular.ttf";
}

// Registering the same bytes again would add a duplicate face: keep each registration.
QString registered(const QByteArray& bytes) {
    // Keyed by the full font data, so equal bytes from the service and from disk share one entry.
    // A font without family names is cached as an empty string, while a refused one (id below 0)
    // returns before the insert and is tried again on the next call.
    static QHash<QByteArray, QString> families;
    if (auto it = families.constFind(bytes); it != families.constEnd())
        return *it;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id < 0)
        return {};
    const QStringList names = QFontDatabase::applicationFontFamilies(id);
    const QString family = names.isEmpty() ? QString() : names.first();
    families.insert(bytes, family);
    return family;
}

QByteArray systemFace(Face face) {
    QFile file(QDir(systemNotoFolder()).filePath(QString::fromLatin1(fileName(face))));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace

QFont DocumentFonts::font(Face face, double pointSize) const {
    const QString& family = face == Face::Bold     ? boldFamily
                            : face == Face::Italic ? italicFamily
                                                   : regularFamily;
    QFont font(family);
    font.setPointSizeF(pointSize);
    // The three families may carry the same name, so weight and slant are what pick the face
    // within it.
    font.setBold(face == Face::Bold);
    font.setItalic(face == Face::Italic);
    // Kerning and hinting follow the printer, not the screen.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString systemNotoFolder() {
    return folderOverride().isEmpty() ? QStringLiteral("/usr/share/fonts/truetype/noto")
                                      : folderOverride();
}

void setSystemNotoFolderForTesting(const QString& folder) {
    // An empty folder brings the default path back.
    folderOverride() = folder;
}

QCoro::Task<DocumentFonts> loadDocumentFonts(Printing* printing) {
    DocumentFonts fonts;
    for (Face face : {Face::Regular, Face::Bold, Face::Italic}) {
        QString family;
        FontSource source = FontSource::Helvetica;
        if (printing) {
            std::optional<QByteArray> fetched;
            try {
                auto fetching = printing->fetchFont(face);
                fetched = co_await std::move(fetching);
            } catch (const std::exception& e) {
                // The exception stops here and leaves `fetched` empty, so this face goes on to the
                // system file.
                qDebug().noquote() << "PDF FONT FETCH ERROR:" << e.what();
            }
            if (fetched && !fetched->isEmpty()) {
                family = registered(*fetched);
                if (!family.isEmpty())
                    source = FontSource::Service;
            }
        }
        // Also reached when the service did deliver bytes but Qt could not register them.
        if (family.isEmpty()) {
            const QByteArray bytes = systemFace(face);
            if (!bytes.isEmpty()) {
                family = registered(bytes);
                if (!family.isEmpty())
                    source = FontSource::System;
            }
        }
        if (family.isEmpty())
            family = QStringLiteral("Helvetica");
        switch (face) {
            case Face::Regular:
                fonts.regularFamily = family;
                fonts.regularSource = source;
                break;
            case Face::Bold:
                fonts.boldFamily = family;
                fonts.boldSource = source;
                break;
            case Face::Italic:
                fonts.italicFamily = family;
                fonts.italicSource = source;
                break;
        }
    }
    co_return fonts;
}

}  // namespace printing

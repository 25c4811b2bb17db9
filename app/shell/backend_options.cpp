/*
 * Picks the backend options at start-up: the file's when it exists, otherwise the built-in ones.
 * Parsing is strict, and each failure ends in a std::runtime_error built by problem(), which names
 * the file and what is wrong with it.
 */
#include "backend_options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace ostrel {

namespace {

// Returns the exception and leaves the throw to the caller; `what` has to continue the sentence
// after the file name.
std::runtime_error problem(const QString& source, const std::string& what) {
    return std::runtime_error("The backend options in \"" +
                              QDir::toNativeSeparators(source).toStdString() + "\" " + what);
}

}  // namespace

cloud::AppOptions parseBackendOptions(const QByteArray& json, const QString& source) {
    nlohmann::ordered_json doc;
    try {
        // Parses exactly the given bytes. An empty file is a parse error, not six empty options.
        doc = nlohmann::ordered_json::parse(json.constData(), json.constData() + json.size());
    } catch (const nlohmann::json::parse_error& e) {
        // The byte offset only: the parser's text may quote the file, and the file holds the key.
        throw problem(source, "are not valid JSON (error at byte " + std::to_string(e.byte) + ").");
    }
    if (!doc.is_object())
        throw problem(source, "must be a JSON object.");

    cloud::AppOptions options;
    // Serves both as the list of accepted keys and as the map to where each value goes.
    const std::pair<const char*, std::string*> fields[] = {
        {"apiKey", &options.apiKey},
        {"appId", &options.appId},
        {"messagingSenderId", &options.messagingSenderId},
        {"projectId", &options.projectId},
        {"authDomain", &options.authDomain},
        {"storageBucket", &options.storageBucket},
    };
    // Keys must match exactly: "apikey" is refused as unknown instead of leaving apiKey silently
    // empty.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        std::string* target = nullptr;
        for (const auto& [name, field] : fields) {
            if (it.key() == name)
                target = field;
        }
        if (!target) {
            throw problem(source, "have an unknown key \"" + it.key() +
                                      "\" (known: apiKey, appId, messagingSenderId, projectId, "
                                      "authDomain, storageBucket).");
        }
        // A JSON null is refused here too; to leave an option empty, omit the key or give "".
        if (!it.value().is_string())
            throw problem(source, "give \"" + it.key() + "\" a value that is not a text.");
        *target = it.value().get<std::string>();
    }
    return options;
}

cloud::AppOptions resolveBackendOptions(const cloud::AppOptions& builtIn, const QString& filePath) {
    QFile file(filePath);
    if (!file.exists())
        return builtIn;
    if (!file.open(QIODevice::ReadOnly))
        throw problem(filePath, "cannot be read: " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so the error state is checked before a
    // partial text can be parsed.
    if (file.error() != QFileDevice::NoError)
        throw problem(filePath, "cannot be read: " + file.errorString().toStdString());
    return parseBackendOptions(bytes, filePath);
}

QString backendOptionsFilePath() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QLatin1String(kBackendOptionsFileName));
}

}  // namespace ostrel

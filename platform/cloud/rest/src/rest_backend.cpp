/*
 * Gathers the settings of a cloud backend from the program's options, the environment and a JSON
 * file, then builds the REST services from them. The order of the sources matters: environment
 * hosts overwrite, while the file fills in credentials and hosts that are still empty.
 * ConfiguredProvider falls back to the embedded services when the result names neither a project
 * nor an emulator, and otherwise keeps one RestBackend and hands out its services.
 * RestBackend::create checks the settings first and wires authentication before the services that
 * need its tokens.
 */
#include "cloud/rest/rest_backend.h"

#include <QDir>
#include <QFile>

#include <QHostAddress>

#include <prefs/app_data.h>
#include <prefs/json_depth.h>

#include "services.h"

namespace cloud::rest {

namespace {

std::string env(const char* name) {
    return qEnvironmentVariable(name).trimmed().toStdString();
}

}  // namespace

// One emulator host is enough, even without a project id. An API key alone is not.
bool RestSettings::configured() const {
    return !options.projectId.empty() || !firestoreEmulatorHost.empty() ||
           !authEmulatorHost.empty() || !storageEmulatorHost.empty() ||
           !functionsEmulatorHost.empty();
}

namespace {

// The host part of "host:port", "[v6]:port", or a bare host.
QString hostPart(const std::string& hostAndPort) {
    const QString text = QString::fromStdString(hostAndPort).trimmed();
    // "[::1]:8080" has its bracket at index 4, so mid(1, 3) gives "::1". Text without a closing
    // bracket is returned whole; it does not parse as an address and so is not taken for loopback.
    if (text.startsWith(u'[')) {
        const auto close = text.indexOf(u']');
        return close < 0 ? text : text.mid(1, close - 1);
    }
    const auto colon = text.lastIndexOf(u':');
    return colon < 0 || text.count(u':') > 1 ? text : text.left(colon);
}

bool isLoopback(const std::string& hostAndPort) {
    const QString host = hostPart(hostAndPort);
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

// Must run after all sources are merged, because both the hosts and the permission can come from
// any of them. An empty host means that emulator is not used and is skipped.
void RestSettings::checkEmulatorHosts() const {
    if (allowRemoteEmulatorHosts)
        return;
    const std::pair<const char*, const std::string*> hosts[] = {
        {"firestore", &firestoreEmulatorHost},
        {"auth", &authEmulatorHost},
        {"storage", &storageEmulatorHost},
        {"functions", &functionsEmulatorHost},
    };
    for (const auto& [name, host] : hosts) {
        if (!host->empty() && !isLoopback(*host))
            throw Exception(codes::kInvalidArgument,
                            std::string("The ") + name + " emulator host \"" + *host +
                                "\" is not on this machine: emulators are reached over plain HTTP, "
                                "so only loopback hosts are accepted unless "
                                "\"allowRemoteEmulatorHosts\" is set.");
    }
}

void RestSettings::readEmulatorHostsFromEnvironment() {
    // Only "1" has an effect. Any other value leaves the flag as it was, so the environment cannot
    // withdraw a permission already given.
    if (qEnvironmentVariable("OSTREL_ALLOW_REMOTE_EMULATOR_HOSTS").trimmed() == u"1")
        allowRemoteEmulatorHosts = true;
    const std::pair<const char*, std::string*> hosts[] = {
        {"FIRESTORE_EMULATOR_HOST", &firestoreEmulatorHost},
        {"FIREBASE_AUTH_EMULATOR_HOST", &authEmulatorHost},
        {"FIREBASE_STORAGE_EMULATOR_HOST", &storageEmulatorHost},
        {"FUNCTIONS_EMULATOR_HOST", &functionsEmulatorHost},
    };
    // A non-empty variable replaces a host that is already set; an unset or blank one leaves it
    // alone.
    for (const auto& [name, target] : hosts)
        if (auto value = env(name); !value.empty())
            *target = value;
}

// An empty path or an absent file is a normal case and changes nothing. A file that exists but
// cannot be opened is an error.
void RestSettings::readSettingsFile(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(codes::kInvalidArgument,
                        "The backend settings file " + path.toStdString() + " cannot be read.");
    const QByteArray bytes = file.readAll();
    // The depth is checked on the raw bytes, so an over-nested file is refused before a JSON tree
    // is built from it.
    if (prefs::nestsDeeperThan(std::string_view(bytes.constData(), size_t(bytes.size()))))
        throw Exception(codes::kInvalidArgument, "The backend settings file " +
                                                     path.toStdString() + " nests too deep.");
    // With exceptions off, malformed text gives a discarded value. That is not an object either,
    // so syntax errors and a wrong root type end in the same message.
    Json j = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!j.is_object())
        throw Exception(codes::kInvalidArgument,
                        "The backend settings file " + path.toStdString() + " is not a JSON object.");
    // An absent key is skipped. The type is checked before looking at the target, so a non-text
    // value is an error even where an earlier source has already decided the setting.
    auto take = [&](const Json& obj, const char* key, std::string& target) {
        if (!obj.contains(key))
            return;
        if (!obj[key].is_string())
            throw Exception(codes::kInvalidArgument, "In the backend settings file " +
                                                         path.toStdString() + ", \"" + key +
                                                         "\" must be a text.");
        // Options given by the program itself take precedence over the file.
        if (target.empty())
            target = obj[key].get<std::string>();
    };
    take(j, "apiKey", options.apiKey);
    take(j, "appId", options.appId);
    take(j, "messagingSenderId", options.messagingSenderId);
    take(j, "projectId", options.projectId);
    take(j, "authDomain", options.authDomain);
    take(j, "storageBucket", options.storageBucket);
    if (j.contains("functionsRegion") && j["functionsRegion"].is_string())
        functionsRegion = j["functionsRegion"].get<std::string>();
    if (j.contains("allowRemoteEmulatorHosts")) {
        if (!j["allowRemoteEmulatorHosts"].is_boolean())
            throw Exception(codes::kInvalidArgument,
                            "In the backend settings file " + path.toStdString() +
                                ", \"allowRemoteEmulatorHosts\" must be true or false.");
        // The file can grant the permission but not revoke it: true from the environment and false
        // here stay true.
        allowRemoteEmulatorHosts = allowRemoteEmulatorHosts || j["allowRemoteEmulatorHosts"].get<bool>();
    }
    if (j.contains("emulators")) {
        const Json& e = j["emulators"];
        if (!e.is_object())
            throw Exception(codes::kInvalidArgument, "In the backend settings file " +
                                                         path.toStdString() +
                                                         ", \"emulators\" must be an object.");
        // The same rule applies to hosts: one read from the environment is already non-empty and
        // is kept.
        take(e, "firestore", firestoreEmulatorHost);
        take(e, "auth", authEmulatorHost);
        take(e, "storage", storageEmulatorHost);
        take(e, "functions", functionsEmulatorHost);
    }
}

// Each project gets its own file, so sign-ins do not mix: "demo" gives cloud-session-demo.json,
// and an empty id gives cloud-session-emulator.json.
QString RestSettings::defaultSessionFile(const std::string& projectId) {
    const std::string name = projectId.empty() ? std::string("emulator") : projectId;
    return QDir(prefs::applicationDataFolder())
        .filePath(QStringLiteral("cloud-session-%1.json").arg(QString::fromStdString(name)));
}

QString RestSettings::defaultSettingsFile() {
    const QString chosen = qEnvironmentVariable("OSTREL_BACKEND_SETTINGS").trimmed();
    if (!chosen.isEmpty())
        return chosen;
    return QDir(prefs::applicationDataFolder()).filePath(QStringLiteral("cloud-backend.json"));
}

RestBackend::RestBackend(RestSettings settings)
    : m_settings(std::move(settings)), m_counter(std::make_shared<RequestCounter>()) {}

RestBackend::~RestBackend() = default;

// Throws before anything is built if the settings are unusable. The context receives its own copy
// of the settings, while the request counter is shared between the backend and the HTTP client.
std::shared_ptr<RestBackend> RestBackend::create(RestSettings settings) {
    if (!settings.configured())
        throw Exception(codes::kInvalidArgument,
                        "The cloud backend needs a project id or an emulator host.");
    settings.checkEmulatorHosts();
    std::shared_ptr<RestBackend> backend(new RestBackend(std::move(settings)));
    auto context = std::make_shared<ServiceContext>();
    context->settings = backend->m_settings;
    context->http = std::make_shared<HttpClient>(backend->m_settings.requestTimeout, backend->m_counter);
    std::shared_ptr<TokenSource> tokens;
    // makeAuth also fills in the token source, which the context can only store afterwards. The
    // context holds it weakly, so an auth service that keeps the context forms no ownership cycle;
    // the auth service in m_services keeps the tokens alive once the local pointer is gone.
    backend->m_services.auth = makeAuth(context, tokens);
    context->tokens = tokens;
    backend->m_services.documents = makeFirestore(context);
    backend->m_services.storage = makeStorage(context);
    backend->m_services.functions = makeFunctions(context);
    return backend;
}

ConfiguredProvider::ConfiguredProvider(embedded::EmbeddedOptions embedded, QString settingsFile)
    : EmbeddedProvider(std::move(embedded)), m_settingsFile(std::move(settingsFile)) {}

// The environment has to be read before the file. If the variable says localhost:8080 and the file
// localhost:9090, the file finds the host set and 8080 remains.
RestSettings ConfiguredProvider::settingsFor(const AppOptions& options) const {
    RestSettings settings;
    settings.options = options;
    settings.readEmulatorHostsFromEnvironment();
    settings.readSettingsFile(m_settingsFile);
    return settings;
}

BackendServices ConfiguredProvider::createServices(const AppOptions& options) {
    RestSettings settings = settingsFor(options);
    if (!settings.configured())
        return EmbeddedProvider::createServices(options);
    // The backend is built on the first configured call and reused later. If create() throws,
    // m_rest stays null and the next call tries again.
    if (!m_rest) {
        // Without a session file path only persistence is lost, so the failure is logged and the
        // backend is still created.
        try {
            settings.sessionFile = RestSettings::defaultSessionFile(settings.options.projectId);
        } catch (const std::exception& e) {
            qWarning().noquote() << "The sign-in will not be kept across restarts:" << e.what();
        }
        m_rest = RestBackend::create(std::move(settings));
    }
    return m_rest->services();
}

}  // namespace cloud::rest

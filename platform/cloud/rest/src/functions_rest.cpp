// Callable functions: HTTPS POST of {"data": ...} with the signed-in user's ID token.

#include <cmath>

#include "cloud/rest/callable_json.h"
#include "services.h"

namespace cloud::rest {

namespace {

// 2^53 = 9007199254740992. Up to this magnitude a double holds every integer exactly; 2^53 + 1 is
// the first that it rounds, and JavaScript reads JSON numbers as doubles.
constexpr int64_t kSafeInteger = int64_t{1} << 53;
constexpr const char* kInt64Type = "type.googleapis.com/google.protobuf.Int64Value";

}  // namespace

// Works recursively, so the checks apply at any depth: one bad value deep in a map makes the whole
// conversion throw. FunctionsRest::call() encodes before it sends, so such data never leaves the
// program.
Json encodeCallable(const Value& value) {
    switch (value.type()) {
        case Value::Type::Null:
            return nullptr;
        case Value::Type::Boolean:
            return value.asBool();
        case Value::Type::Integer: {
            const int64_t i = value.asInteger();
            if (i >= -kSafeInteger && i <= kSafeInteger)
                return i;
            // Larger integers travel as text in a typed wrapper: 9007199254740993 is sent with
            // "value" as the string "9007199254740993" and keeps its last digit. decodeCallable()
            // recognises the same form.
            return Json{{"@type", kInt64Type}, {"value", std::to_string(i)}};
        }
        case Value::Type::Double:
            // JSON has no notation for these values, and the library would write them as null
            // without complaint, so they are refused instead.
            if (!std::isfinite(value.asDouble()))
                throw Exception(codes::kInvalidArgument,
                                "A callable function's data cannot hold NaN or an infinity.");
            return value.asDouble();
        case Value::Type::String:
            return value.asString();
        case Value::Type::Timestamp:
            // Becomes an ordinary string. decodeCallable() has no way to recognise it, so a
            // timestamp sent to a function and returned by it comes back as a string.
            return formatTimestamp(value.asTimestamp());
        case Value::Type::Array: {
            Json out = Json::array();
            for (const auto& v : value.asArray())
                out.push_back(encodeCallable(v));
            return out;
        }
        case Value::Type::Map: {
            Json out = Json::object();
            for (const auto& [k, v] : value.asMap())
                out[k] = encodeCallable(v);
            return out;
        }
        // These stand for an action in a document write, not for data. They leave the switch and
        // reach the throw below.
        case Value::Type::ServerTimestamp:
        case Value::Type::Delete:
            break;
    }
    throw Exception(codes::kInvalidArgument, "A callable function's data cannot hold a sentinel.");
}

Value decodeCallable(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null:
            return Value();
        case Json::value_t::boolean:
            return Value(json.get<bool>());
        case Json::value_t::number_integer:
            return Value(static_cast<long long>(json.get<int64_t>()));
        // The parser gives non-negative whole numbers this type, so 42 arrives here and -42 in the
        // case above. Values beyond the signed 64-bit range become doubles and may lose their low
        // digits.
        case Json::value_t::number_unsigned:
            if (json.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))
                return Value(static_cast<long long>(json.get<uint64_t>()));
            return Value(json.get<double>());
        case Json::value_t::number_float:
            return Value(json.get<double>());
        case Json::value_t::string:
            return Value(json.get<std::string>());
        case Json::value_t::array: {
            Array out;
            for (const auto& e : json)
                out.push_back(decodeCallable(e));
            return Value(std::move(out));
        }
        case Json::value_t::object: {
            // Only an object with exactly these two keys is considered a wrapper. A map that has
            // further keys, or a type name other than the two below, is kept as an ordinary map
            // with "@type" as one of its entries.
            if (json.size() == 2 && json.contains("@type") && json.contains("value") &&
                json["value"].is_string()) {
                const auto type = json["@type"].get<std::string>();
                if (type == kInt64Type || type == "type.googleapis.com/google.protobuf.UInt64Value")
                    return Value(static_cast<long long>(
                        QByteArray::fromStdString(json["value"].get<std::string>()).toLongLong()));
            }
            Map out;
            for (const auto& [k, v] : json.items())
                out.set(k, decodeCallable(v));
            return Value(std::move(out));
        }
        default:
            return Value();
    }
}

namespace {

// Needs shared ownership, which makeFunctions() provides: call() holds a pointer to itself while
// it waits for the token and the answer.
class FunctionsRest : public FunctionsBackend, public std::enable_shared_from_this<FunctionsRest> {
public:
    explicit FunctionsRest(std::shared_ptr<ServiceContext> context) : m_context(std::move(context)) {}

    QCoro::Task<Value> call(std::string name, Map data) override {
        auto self = shared_from_this();
        const auto& s = self->m_context->settings;
        const std::string project = s.options.projectId.empty() ? "demo-ostrel" : s.options.projectId;
        // Encoded as one segment, so a slash in the name becomes "%2F" and cannot add a level to
        // the URL's path.
        const QByteArray encodedName = encodeSegment(name);
        HttpRequest request;
        request.operation = "functions.call";
        request.method = "POST";
        request.url = encodedUrl(
            s.functionsEmulatorHost.empty()
                ? "https://" + encodeSegment(s.functionsRegion) + "-" + encodeSegment(project) +
                      ".cloudfunctions.net/" + encodedName
                : "http://" + QByteArray::fromStdString(s.functionsEmulatorHost) + "/" +
                      encodeSegment(project) + "/" + encodeSegment(s.functionsRegion) + "/" +
                      encodedName);
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = QByteArray::fromStdString(Json{{"data", encodeCallable(Value(data))}}.dump());
        // Signed-out callers are allowed: with no token the header is left out, and it is up to
        // the function to accept or refuse the call.
        if (auto token = co_await self->m_context->idToken())
            request.headers.emplace_back("Authorization",
                                         "Bearer " + QByteArray::fromStdString(*token));
        auto response = co_await self->m_context->http->send(std::move(request));
        const std::string what = "The function \"" + name + "\" failed";
        // Parsed without exceptions: a body that is not JSON, such as an HTML error page, gives a
        // discarded value. That is not an object, so the checks of the HTTP status below decide.
        Json body = Json::parse(response.body.constData(),
                                response.body.constData() + response.body.size(), nullptr, false);
        // Looked at before the HTTP status because the function's own error is more precise. A
        // "not found" thrown by the function therefore keeps its message and is not mistaken for a
        // missing function. An absent status counts as INTERNAL, and an empty message is replaced
        // by `what`.
        if (body.is_object() && body.contains("error") && body["error"].is_object()) {
            const auto& e = body["error"];
            std::string code = codeFromStatus(e.value("status", std::string("INTERNAL")));
            std::string message = e.value("message", std::string());
            throw Exception(code, message.empty() ? what : message);
        }
        if (response.status == 404)
            throw Exception(codes::kNotFound, "The callable function \"" + name + "\" does not exist.");
        if (!response.ok())
            throw errorFromResponse(response, what);
        // The test is for the key, not for its value: a function that returns nothing answers with
        // a null result, which is valid and decodes to a null Value.
        if (!body.is_object() || !(body.contains("result") || body.contains("data")))
            throw Exception(codes::kInternal, what + ": its answer has no result.");
        co_return decodeCallable(body.contains("result") ? body["result"] : body["data"]);
    }

private:
    std::shared_ptr<ServiceContext> m_context;
};

}  // namespace

std::shared_ptr<FunctionsBackend> makeFunctions(std::shared_ptr<ServiceContext> context) {
    return std::make_shared<FunctionsRest>(std::move(context));
}

}  // namespace cloud::rest

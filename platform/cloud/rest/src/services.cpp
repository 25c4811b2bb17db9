/*
 * Supplies the REST services with the signed-in user's token and turns HTTP answers into JSON or
 * exceptions. A service sends its request, passes a failed response to errorFromResponse, and uses
 * parseBody where a successful one must hold JSON. The code helpers translate status names and
 * HTTP numbers into the error codes callers compare against.
 */
#include "services.h"

#include <cctype>

namespace cloud::rest {

QCoro::Task<std::optional<std::string>> ServiceContext::idToken() const {
    // The locked pointer stays in the coroutine frame and keeps the source alive while a token is
    // fetched. A source that is already gone counts as signed out.
    auto source = tokens.lock();
    if (!source)
        co_return std::nullopt;
    co_return co_await source->idToken();
}

std::string codeFromStatus(const std::string& status) {
    if (status.empty())
        return codes::kInternal;
    std::string out;
    // The cast to unsigned char is required: std::tolower has undefined behaviour for negative
    // values other than EOF.
    for (char c : status)
        out += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string codeFromHttpStatus(int status) {
    switch (status) {
        case 400:
            return codes::kInvalidArgument;
        case 401:
            return codes::kUnauthenticated;
        case 403:
            return codes::kPermissionDenied;
        case 404:
            return codes::kNotFound;
        case 409:
            return codes::kAborted;
        case 412:
            return codes::kFailedPrecondition;
        case 429:
            return "resource-exhausted";
        case 499:
            return "cancelled";
        case 501:
            return "unimplemented";
        case 502:
        case 503:
            return codes::kUnavailable;
        case 504:
            return codes::kDeadlineExceeded;
        // 500 and 505 become "internal"; 302 or 418 become "unknown".
        default:
            return status >= 500 ? codes::kInternal : "unknown";
    }
}

Json parseBody(const HttpResponse& response, const std::string& what) {
    Json body = Json::parse(response.body.constData(), response.body.constData() + response.body.size(),
                            nullptr, false);
    if (body.is_discarded())
        throw Exception(codes::kInternal, what + ": the service sent an answer that is not JSON.");
    return body;
}

// The HTTP status gives the first guess, and a status name in the body overrides it: a 400 whose
// error says "FAILED_PRECONDITION" is reported as "failed-precondition".
Exception errorFromResponse(const HttpResponse& response, const std::string& what) {
    std::string code = codeFromHttpStatus(response.status);
    std::string message;
    Json body = Json::parse(response.body.constData(), response.body.constData() + response.body.size(),
                            nullptr, false);
    // An error may arrive wrapped in an array; its first element is then examined like a plain
    // object.
    if (body.is_array() && !body.empty())
        body = body.front();
    if (body.is_object() && body.contains("error")) {
        const Json& e = body["error"];
        if (e.is_object()) {
            if (e.contains("status") && e["status"].is_string())
                code = codeFromStatus(e["status"].get<std::string>());
            if (e.contains("message") && e["message"].is_string())
                message = e["message"].get<std::string>();
        } else if (e.is_string()) {
            message = e.get<std::string>();
        }
    } else if (!response.body.isEmpty() && response.body.size() < 300) {
        message = response.body.trimmed().toStdString();
    }
    if (message.empty())
        message = "HTTP status " + std::to_string(response.status);
    return Exception(code, what + ": " + message);
}

}  // namespace cloud::rest

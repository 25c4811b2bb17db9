// Callable functions for the REST backend tests.
const { onCall, HttpsError } = require("firebase-functions/v2/https");

// Answers with what it was given and who called it.
exports.echo = onCall((request) => ({
  data: request.data,
  uid: request.auth ? request.auth.uid : null,
}));

// Fails with the code and message it is asked for.
exports.fail = onCall((request) => {
  throw new HttpsError(request.data.code || "internal", request.data.message || "failed");
});

#pragma once

#include "TServerReply.h"
#include "TServerRequest.h"

#include <QString>

class TServerMetrics;
class TServerStore;

// The pages the server answers in plain HTTP, apart from the shop and the
// desktop: the keeper's health and metrics on the loopback admin listener,
// and on port 80 the move to HTTPS and the certificate authority's http-01
// challenges.
namespace TPlainHttpPages {

// GET /healthz: "ok" while the store answers, else 503 with the store's
// reason; GET /metrics: the Prometheus text. Anything else is 404.
TServerReply Admin(const TServerRequest& request, TServerStore& store, const TServerMetrics& metrics);

// GET or HEAD /.well-known/acme-challenge/TOKEN: the file of that name in
// `challengeFolder` (when one is configured), the token checked so that no
// request reaches outside the folder. Every other request is sent to the same
// host and path over HTTPS on `httpsPort`: 301 for GET and HEAD, 308 for the
// rest (which must be posted again with their body).
TServerReply Redirect(const TServerRequest& request, quint16 httpsPort, const QString& challengeFolder);

// Whether a challenge token is one an authority hands out: base64url
// characters only, so never a "/", a "." or an empty name.
bool IsChallengeToken(const QByteArray& token);

} // namespace TPlainHttpPages

#include <trevix/webclient.h>

#include <trevi/types.h>

namespace trevix {

TWebResponse TWebClient::Execute(const TWebRequest& request) { return kiv::SendHttpRequest(request, Limits); }

TWebResponse TServiceClient::Execute(TWebRequest request) {
  if (RequestSigner) RequestSigner->SignRequest(request);
  if (!WebClient) throw trevi::ETrevi("The service has no web client");
  return WebClient->Execute(request);
}

}  // namespace trevix

// The components through which a service client reaches the web. They refer to each other without owning, and
// a reference is cleared when its component is destroyed. For one thread at a time.

#pragma once

#include <kiv/core/component.h>
#include <kiv/http/client.h>

namespace trevix {

using kiv::TWebRequest;
using kiv::TWebResponse;

// Sends requests, by default with kiv::SendHttpRequest.
class TWebClient : public kiv::TComponent {
 public:
  using TComponent::TComponent;

  kiv::THttpLimits Limits;

  virtual TWebResponse Execute(const TWebRequest& request);
};

// Adds credentials to requests.
class TRequestSigner : public kiv::TComponent {
 public:
  using TComponent::TComponent;

  virtual void SignRequest(TWebRequest& request) = 0;
};

// The base of the client of one service.
class TServiceClient : public kiv::TComponent {
 public:
  using TComponent::TComponent;

  kiv::TComponentLink<TWebClient> WebClient;
  kiv::TComponentLink<TRequestSigner> RequestSigner;

  // Has the request signed, if there is a signer, and sends it. Raises trevi::ETrevi without a web client.
  TWebResponse Execute(TWebRequest request);
};

}  // namespace trevix

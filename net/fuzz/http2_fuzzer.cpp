// Whatever a client sends after its preface, through the connection and the dispatcher.

#include <kiv/net/kivhttp2request.h>

#include "http2/support.h"

// Serves the input as one HTTP/2 connection from memory; frame and read errors are expected
// endings, and any other exception escapes as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kiv::TMemoryStream input;
  input.WriteText(kiv::H2ClientPreface);
  // A window of 4 bytes makes longer responses wait for the input's WINDOW_UPDATE frames.
  kiv::WriteSettingsFrame(input, {{kiv::H2_SETTINGS_INITIAL_WINDOW_SIZE, 4}});
  input.WriteBuffer({data, size});

  kiv::TKivCustomHTTPServer server;
  server.OnRequest = [](kiv::TKivHTTPRequest& request, kiv::TKivHTTPResponse& response) {
    response.Content = request.URL + request.Content;
  };
  kiv::TScriptedTransport transport(input.Bytes());
  kiv::TH2Connection connection(transport, {.MaxConcurrentStreams = 4, .MaxBodySize = 64, .MaxResets = 8});
  try {
    kiv::TH2Dispatcher(server).Serve(connection);
  } catch (const kiv::EH2FrameError&) {
  } catch (const kiv::EReadError&) {
  }
  return 0;
}

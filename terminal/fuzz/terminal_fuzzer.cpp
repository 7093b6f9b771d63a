// Takes each input as a host's output, as typing, and as answers to queries. The byte 0xFF resizes the
// screen.

#include <kiv/core/bytes.h>
#include <kiv/core/text.h>
#include <kiv/terminal/sixelterminal.h>

#include "console/ansipainter.h"
#include "console/inputdecoder.h"
#include "rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = kiv::AsText({data, size});
  kivterm::TMemoryTerminal terminal;
  kivterm::TInputDecoder decoder(terminal.Driver().Input);
  for (const std::string_view piece : kiv::Split(text, '\xFF')) {
    terminal.Controller().ReceiveData(piece);
    decoder.Decode(piece);
    terminal.Driver().CurrentSize = {static_cast<int>(piece.size() % 23), static_cast<int>(piece.size() % 7)};
    terminal.Settle();
  }
  decoder.Flush();
  terminal.Model().UpdateView();
  kivterm::TAnsiPainter().Paint(terminal.Driver().Frame);

  kiv::TSixelTerminalInfo info;
  const kiv::TCSIReplyArray replies = kiv::ParseCSIReplies(text);
  kiv::ApplyDeviceAttributes(replies, info);
  kiv::ApplyGeometry(replies, info);
  return 0;
}

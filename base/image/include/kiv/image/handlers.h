// The registry of readers and writers. Including a codec's header registers it. Threads may share it.

#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <kiv/image/codec.h>

namespace kiv {

struct TKivReaderClass {
  std::string TypeName;
  std::string Extensions;  // Without dots, joined by ";".
  std::unique_ptr<TKivCustomImageReader> (*Create)();
  TKivImageSize (*InternalSize)(TStream&);

  // What the reader's InternalSize says, without moving the stream.
  TKivImageSize ImageSize(TStream& stream) const;
};

struct TKivWriterClass {
  std::string TypeName;
  std::string Extensions;
  std::unique_ptr<TKivCustomImageWriter> (*Create)();
};

// The look-ups return null, or an entry that lives as long as the program. Extensions match in any case.
class TKivImageHandlers {
 public:
  // Of two readers or two writers with one type name, the first stays. These return true, for the variable
  // that anchors a registration.
  template <class TReader>
  bool RegisterImageReader(std::string_view typeName, std::string_view extensions) {
    const auto create = []() -> std::unique_ptr<TKivCustomImageReader> {
      return std::make_unique<TReader>();
    };
    return Add(
        TKivReaderClass{std::string(typeName), std::string(extensions), create, &TReader::InternalSize});
  }

  template <class TWriter>
  bool RegisterImageWriter(std::string_view typeName, std::string_view extensions) {
    const auto create = []() -> std::unique_ptr<TKivCustomImageWriter> {
      return std::make_unique<TWriter>();
    };
    return Add(TKivWriterClass{std::string(typeName), std::string(extensions), create});
  }

  const TKivReaderClass* FindReaderFromFileName(std::string_view path) const;
  const TKivWriterClass* FindWriterFromFileName(std::string_view path) const;

  // A reader that recognises the content. The position stays.
  const TKivReaderClass* FindReaderFromStream(TStream& stream) const;

  // The reader for the name if it recognises the content, else any that does.
  const TKivReaderClass* FindReader(std::string_view path, TStream& stream) const;

 private:
  bool Add(TKivReaderClass reader);
  bool Add(TKivWriterClass writer);

  mutable std::mutex FLock;
  std::list<TKivReaderClass> FReaders;
  std::list<TKivWriterClass> FWriters;
};

TKivImageHandlers& ImageHandlers();

}  // namespace kiv

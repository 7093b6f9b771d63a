/*
 * Keeps the known image readers and writers and finds one by file extension or by the contents of
 * a stream. Headers such as that of PNG register their classes during static initialisation, and a
 * lock guards both lists. A std::list leaves its elements in place as others are added, so the
 * pointers found here stay good after the lock is released.
 */
#include <kiv/image/handlers.h>

#include <algorithm>
#include <vector>

#include <kiv/core/files.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

// The first class registered under a type name stays, and a later one is dropped without an error.
// The caller holds the lock.
template <class TClass>
void AddUnlessKnown(std::list<TClass>& classes, TClass added) {
  const auto hasName = [&](const TClass& known) { return SameText(known.TypeName, added.TypeName); };
  if (std::ranges::none_of(classes, hasName)) classes.push_back(std::move(added));
}

template <class TClass>
const TClass* FindByExtension(const std::list<TClass>& classes, std::string_view path) {
  const std::string_view extension = ExtractFileExt(path);
  if (extension.empty()) return nullptr;
  for (const TClass& candidate : classes) {
    for (const std::string_view known : Split(candidate.Extensions, ';')) {
      // The extension comes with its dot, which is cut off here: ".jpg" is compared as "jpg" with
      // the parts of "jpg;jpeg". The class registered first wins.
      if (SameText(known, extension.substr(1))) return &candidate;
    }
  }
  return nullptr;
}

}  // namespace

TKivImageSize TKivReaderClass::ImageSize(TStream& stream) const {
  const int64_t start = stream.Position();
  const TKivImageSize size = InternalSize(stream);
  stream.SetPosition(start);
  return size;
}

bool TKivImageHandlers::Add(TKivReaderClass reader) {
  const std::lock_guard lock(FLock);
  AddUnlessKnown(FReaders, std::move(reader));
  return true;
}

bool TKivImageHandlers::Add(TKivWriterClass writer) {
  const std::lock_guard lock(FLock);
  AddUnlessKnown(FWriters, std::move(writer));
  return true;
}

const TKivReaderClass* TKivImageHandlers::FindReaderFromFileName(std::string_view path) const {
  const std::lock_guard lock(FLock);
  return FindByExtension(FReaders, path);
}

const TKivWriterClass* TKivImageHandlers::FindWriterFromFileName(std::string_view path) const {
  const std::lock_guard lock(FLock);
  return FindByExtension(FWriters, path);
}

const TKivReaderClass* TKivImageHandlers::FindReaderFromStream(TStream& stream) const {
  // The stream may be slow, so it is not read under the lock.
  std::vector<const TKivReaderClass*> readers;
  {
    const std::lock_guard lock(FLock);
    for (const TKivReaderClass& reader : FReaders) readers.push_back(&reader);
  }
  for (const TKivReaderClass* reader : readers) {
    // CheckContents rewinds the stream, so the readers all see the same bytes; the first to
    // recognise them, in order of registration, is returned.
    if (reader->Create()->CheckContents(stream)) return reader;
  }
  return nullptr;
}

const TKivReaderClass* TKivImageHandlers::FindReader(std::string_view path, TStream& stream) const {
  const TKivReaderClass* named = FindReaderFromFileName(path);
  // The extension is a hint that the contents must confirm: a PNG file named "a.jpg" fails the
  // JPEG check and is then found by its contents.
  return named != nullptr && named->Create()->CheckContents(stream) ? named : FindReaderFromStream(stream);
}

TKivImageHandlers& ImageHandlers() {
  // Built on the first call, so it exists for registrations from other source files whatever order
  // they are initialised in.
  static TKivImageHandlers handlers;
  return handlers;
}

}  // namespace kiv

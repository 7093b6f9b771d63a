/*
 * Reads a whole input file into memory after checking its kind and size. The loaders of lines and
 * of settings both go through that one reader, so the same limits hold for them.
 */
#include "inputs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <kiv/core/filestream.h>
#include <kiv/core/format.h>
#include <kiv/core/handle.h>
#include <kiv/core/unicode.h>

namespace drelgen {
namespace {

// The shift turns bytes into MiB: 67108864 is shown as 64.
kiv::EError TooLarge(const std::string& path) {
  return kiv::EError(
      kiv::Format("\"%s\" is larger than %u MiB, the limit for an input file", path, MaxInputFileSize >> 20));
}

}  // namespace

std::string ReadInputFile(const std::string& path) {
  // Opening a pipe without O_NONBLOCK would wait for a writer.
  kiv::TDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file) throw kiv::EFileError("open", path, errno);
  struct stat status {};
  // Asks the open descriptor rather than the path, so that the file checked is the file read, even
  // if the path is given to another file in between.
  if (fstat(file.Get(), &status) != 0) throw kiv::EFileError("open", path, errno);
  if (!S_ISREG(status.st_mode)) throw kiv::EError(kiv::Format("\"%s\" is not a regular file", path));
  if (static_cast<uint64_t>(status.st_size) > MaxInputFileSize) throw TooLarge(path);
  try {
    return kiv::TFileStream(std::move(file), path, kiv::fmOpenRead).ReadToEnd(MaxInputFileSize);
  } catch (const kiv::EReadError&) {
    throw TooLarge(path);  // It grew while it was read.
  }
}

void LoadInputLines(kiv::TStrings& lines, const std::string& path) {
  lines.SetText(kiv::WithoutUtf8Bom(ReadInputFile(path)));
}

kiv::TIniFile ReadInputSettings(const std::string& path) {
  return kiv::TIniFile::FromText(ReadInputFile(path));
}

}  // namespace drelgen

#pragma once

#include <string>
#include <string_view>

namespace kiv::test {

// A new, empty folder that is removed, with everything in it, on destruction.
class TTempFolder {
 public:
  TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  ~TTempFolder();

  const std::string& Path() const { return FPath; }

  // The path of `name` inside the folder. Creates nothing.
  std::string PathOf(std::string_view name) const;

  // Writes the file `name`, with the folders that lead to it, and returns its path.
  std::string Write(std::string_view name, std::string_view content) const;

 private:
  std::string FPath;
};

}  // namespace kiv::test

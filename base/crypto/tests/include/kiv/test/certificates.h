#pragma once

#include <string>

#include <kiv/test/tempfolder.h>

namespace kiv::test {

// A fresh authority, an intermediate one and a server certificate for "localhost", 127.0.0.1 and ::1, as PEM
// files that last as long as the object. The keys are P-256.
class TCertificates {
 public:
  TCertificates();

  // One set that the tests of a suite can share.
  static const TCertificates& Shared();

  std::string AuthorityFile() const { return FFolder.PathOf("root.pem"); }
  std::string ChainFile() const { return FFolder.PathOf("chain.pem"); }  // The leaf, then the intermediate.
  std::string KeyFile() const { return FFolder.PathOf("leaf.key"); }

 private:
  void Issue(const std::string& name, const std::string& issuer, const std::string& extension);

  TTempFolder FFolder;
};

}  // namespace kiv::test

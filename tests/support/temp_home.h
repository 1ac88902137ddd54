// A temp folder used as the program folder (KAVO_HOME) for one test; removed afterwards.
#pragma once

#include <string>

namespace kavo::testing_support {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& HostPath() const { return host_; }  // absolute host path
  std::string Logical() const;                            // the same folder as a logical path
  // Writes `bytes` to host file `relative` (under HostPath), creating folders.
  void WriteHostFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadHostFile(const std::string& relative) const;

 private:
  std::string host_;
  std::string previousHome_;
  bool hadPreviousHome_ = false;
};

}  // namespace kavo::testing_support

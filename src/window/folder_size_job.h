#pragma once

// Works out folder sizes (the "Folder Size" view option) on a worker thread, one folder after
// the other, and reports each on the GUI thread as it is known. Only the newest request
// counts: a new Start, or the end of the job, stops the walk under way, and sizes it already
// queued are dropped by their request number.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kavo::window {

class FolderSizeJob : public QObject {
  Q_OBJECT

 public:
  explicit FolderSizeJob(QObject* parent = nullptr);
  ~FolderSizeJob() override;  // stops and waits for every worker

  // `folderKeys` are logical folder paths, as the rows' keys hold them.
  void Start(std::vector<std::string> folderKeys);
  bool Busy() const { return busy_; }

 signals:
  // GUI thread. A folder that cannot be read gets no signal.
  void SizeReady(const QString& key, quint64 bytes);
  void Finished();  // GUI thread, after the last size of the newest request; not when overtaken

 private:
  void Run(std::stop_token stop, std::uint64_t serial, const std::vector<std::string>& keys);
  void DropFinishedWorkers();

  struct Worker {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::vector<Worker> workers_;  // the last one is the current request
  std::uint64_t serial_ = 0;     // GUI thread only
  bool busy_ = false;
};

}  // namespace kavo::window

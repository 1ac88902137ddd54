// Thumbnails of a folder of photos: ours (the Thumbnails view's way, on as many workers as it
// uses) with an empty cache and with a full one, against the desktop's thumbnailer run one
// picture at a time. Prints seconds of each.
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "ui/thumbnail_store.h"

namespace {

struct Args {
  QString folder;
  int count = 1000;
  int page = 40;  // thumbnails in sight at once in the window
};

// A photo-like picture: soft gradients and shapes, so JPEG has real work to do.
void MakePicture(const QString& path, int seed) {
  QImage image(3000, 2000, QImage::Format_RGB32);
  QRandomGenerator random(static_cast<quint32>(seed));
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 3000, 2000);
  sky.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 230));
  sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 200, 90));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 60; ++i) {
    painter.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(256), 255, 90));
    painter.drawEllipse(QPoint(random.bounded(3000), random.bounded(2000)), random.bounded(400),
                        random.bounded(300));
  }
  painter.end();
  image.save(path, "jpg", 90);
}

QStringList Pictures(const Args& args) {
  QDir().mkpath(args.folder + "/pictures");
  QStringList paths;
  for (int i = 0; i < args.count; ++i) {
    const QString path = QString("%1/pictures/photo_%2.jpg").arg(args.folder).arg(i, 4, 10, QChar('0'));
    if (!QFile::exists(path)) MakePicture(path, i);
    paths << path;
  }
  return paths;
}

// Seconds for thumbnails of `paths` on `workers` threads taking them in turn.
double Ours(const QString& cache, const QStringList& paths, unsigned workers) {
  kavo::ui::ThumbnailStore store(cache);
  std::atomic<int> next{0};
  std::atomic<int> made{0};
  QElapsedTimer clock;
  clock.start();
  std::vector<std::jthread> threads;
  for (unsigned i = 0; i < workers; ++i) {
    threads.emplace_back([&] {
      for (int at = next++; at < paths.size(); at = next++) {
        if (!store.Get(paths[at], kavo::ui::ThumbnailSize::kNormal).isNull()) ++made;
      }
    });
  }
  threads.clear();
  const double seconds = clock.nsecsElapsed() / 1e9;
  if (made != paths.size()) std::fprintf(stderr, "only %d of %lld made\n", made.load(), static_cast<long long>(paths.size()));
  return seconds;
}

// Seconds for the desktop's thumbnailer, one process per picture; negative when it is missing.
double Desktop(const QString& out, const QStringList& paths) {
  const char* program = "gdk-pixbuf-thumbnailer";
  QDir().mkpath(out);
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < paths.size(); ++i) {
    const QByteArray in = QFile::encodeName(paths[i]);
    const QByteArray to = QFile::encodeName(QString("%1/%2.png").arg(out).arg(i));
    const pid_t child = fork();
    if (child == 0) {
      execlp(program, program, "-s", "128", in.constData(), to.constData(), nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  }
  return clock.nsecsElapsed() / 1e9;
}

bool Parse(int argc, char** argv, Args& args) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const QString option = argv[i];
    if (option == "--folder") args.folder = argv[i + 1];
    else if (option == "--count") args.count = std::max(1, atoi(argv[i + 1]));
    else return false;
  }
  return !args.folder.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // for QPainter's fonts and formats
  Args args;
  if (!Parse(argc, argv, args)) {
    std::fprintf(stderr, "usage: thumbnail_bench --folder DIR [--count N]\n");
    return 2;
  }
  const QStringList paths = Pictures(args);
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  const QString cache = args.folder + "/cache";
  QDir(cache).removeRecursively();
  const double cold = Ours(cache, paths, workers);
  const double warm = Ours(cache, paths, workers);
  const double page = Ours(cache, paths.mid(0, args.page), workers);
  QDir(args.folder + "/desktop").removeRecursively();
  const double desktop = Desktop(args.folder + "/desktop", paths);
  std::printf("%d pictures of 3000x2000, %u workers\n", int(paths.size()), workers);
  std::printf("ours, empty cache          %8.2f s\n", cold);
  std::printf("ours, full cache           %8.2f s\n", warm);
  std::printf("ours, full cache, %d shown %8.3f s\n", args.page, page);
  if (desktop < 0) {
    std::printf("gdk-pixbuf-thumbnailer     missing or failed\n");
  } else {
    std::printf("gdk-pixbuf-thumbnailer     %8.2f s (one process per picture)\n", desktop);
  }
  return 0;
}

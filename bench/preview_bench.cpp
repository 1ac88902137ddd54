// How the preview panel treats the window while it loads a large picture and a huge text
// file: the time until the preview is drawn, and the longest the event loop went without
// running (a 5 ms timer measures the gaps). Not a test; run it by hand:
//   QT_QPA_PLATFORM=offscreen build/bench/preview_bench [WORK_FOLDER]
// It makes a 50-megapixel JPEG and a 2 GB text file (sparse after its first 8 MB) there.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <string>

#include "storage/prompter.h"
#include "window/preview_panel.h"
#include "window/preview_picture.h"
#include "window/preview_web.h"

namespace {

class SilentAsk final : public kavo::Prompter {
 public:
  kavo::MsgAnswer Show(const kavo::Message&) override { return kavo::MsgAnswer::kOk; }
  std::optional<std::string> Input(const kavo::InputRequest&) override { return std::nullopt; }
  void Beep() override {}
  void Status(std::string_view) override {}
};

QString MakePicture(const QString& folder) {
  const QString path = folder + "/fifty-megapixels.jpg";
  if (QFile::exists(path)) return path;
  QImage picture(8660, 5774, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, picture.width(), picture.height());
  gradient.setColorAt(0, Qt::darkBlue);
  gradient.setColorAt(1, Qt::yellow);
  painter.fillRect(picture.rect(), gradient);
  for (int i = 0; i < 4000; ++i) {
    painter.setPen(QColor::fromHsv(i % 360, 200, 230));
    painter.drawEllipse((i * 7919) % picture.width(), (i * 104729) % picture.height(), 120, 80);
  }
  painter.end();
  picture.save(path, "JPG", 90);
  return path;
}

QString MakeText(const QString& folder) {
  const QString path = folder + "/two-gigabytes.log";
  if (QFile::exists(path)) return path;
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  const QByteArray line = "2026-12-13 10:00:00 INFO a line of a large log file\n";
  for (qint64 written = 0; written < 8 * 1024 * 1024; written += line.size()) file.write(line);
  file.resize(2LL * 1024 * 1024 * 1024);
  return path;
}

void Measure(kavo::window::PreviewPanel& panel, const QString& name, const QString& path) {
  kavo::window::PreviewRequest request;
  request.path = path;
  request.hostPath = path;
  QElapsedTimer clock;
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, sinceTick.restart());
  });
  QEventLoop loop;
  bool settled = false;
  QObject::connect(&panel, &kavo::window::PreviewPanel::Settled, &loop, [&] { settled = true; });
  clock.start();
  sinceTick.start();
  ticker.start();
  panel.Show(request, true);
  // The text view says "Loading..." first and settles again when the text is in.
  while (clock.elapsed() < 60000) {
    loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
    const bool loading = panel.Current() == panel.TextBox() &&
                         panel.TextBox()->toPlainText() == QLatin1String("Loading...");
    if (settled && !loading) break;
  }
  const qint64 total = clock.elapsed();
  ticker.stop();
  const QString shown = panel.Kind() == kavo::window::PreviewKind::kPicture
                            ? QStringLiteral("%1 x %2 pixels")
                                  .arg(panel.Picture()->Picture().width())
                                  .arg(panel.Picture()->Picture().height())
                            : QStringLiteral("%1 characters").arg(panel.TextBox()->toPlainText().size());
  std::printf("%-16s %-22s drawn after %6lld ms, longest event-loop gap %4lld ms\n",
              qPrintable(name), qPrintable(shown), static_cast<long long>(total),
              static_cast<long long>(longestGap));
}

}  // namespace

int main(int argc, char** argv) {
  kavo::window::PrepareWebEngine();
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
  const QString picture = MakePicture(folder);
  const QString text = MakeText(folder);
  SilentAsk ask;
  kavo::window::PreviewPanel panel(ask);
  panel.resize(800, 600);
  panel.show();
  for (int run = 0; run < 3; ++run) {
    Measure(panel, "50 MP picture", picture);
    Measure(panel, "2 GB text file", text);
  }
  return 0;
}

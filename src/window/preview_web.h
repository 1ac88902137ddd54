// Web pages and PDF documents in the preview panel. A preview must never reach the network:
// pages load with scripts off through a private profile that refuses every address that is
// not a local file. The web engine starts only when the first page is shown.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QPdfDocument;
class QPdfView;
class QWebEngineProfile;
class QWebEngineView;

namespace kavo::window {

// Called before the application object is made: the web engine needs a shared OpenGL
// context, and as root its sandbox cannot start (the engine refuses to run without it).
void PrepareWebEngine();

// Whether a page may load `url`: local files and in-page data only.
bool PreviewMayLoad(const QUrl& url);

class WebPreview : public QWidget {
  Q_OBJECT

 public:
  explicit WebPreview(QWidget* parent = nullptr);
  void Load(const QString& hostPath);
  void Back();
  void Forward();
  void Stop();
  QWebEngineView* View() const { return view_; }

 signals:
  void LoadFinished(bool ok);

 private:
  void Make();

  QWebEngineProfile* profile_ = nullptr;
  QWebEngineView* view_ = nullptr;
};

class PdfPreview : public QWidget {
  Q_OBJECT

 public:
  explicit PdfPreview(QWidget* parent = nullptr);
  // False with the reason in Error() when the document cannot be read.
  bool Load(const QString& hostPath);
  QString Error() const { return error_; }
  int PageCount() const;

 private:
  QPdfDocument* document_ = nullptr;
  QPdfView* view_ = nullptr;
  QString error_;
};

}  // namespace kavo::window

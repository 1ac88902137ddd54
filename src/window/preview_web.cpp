/*
 * Holds the web and PDF preview widgets. The web view is built on the first Load under its own
 * profile, with scripts, plugins, page icons and remote access from local content turned off. An
 * interceptor on that profile blocks every request whose scheme PreviewMayLoad rejects. PdfPreview
 * shows a whole document as continuous pages fitted to width, and turns a failed load into a
 * sentence kept for Error().
 */
#include "window/preview_web.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace kavo::window {
namespace {

// Runs for every request of the profile, pages and what they pull in alike, so a local page cannot
// fetch a remote file either.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (!PreviewMayLoad(info.requestUrl())) info.block(true);
  }
};

QVBoxLayout* Bare(QWidget* widget) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

}  // namespace

void PrepareWebEngine() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The engine's sandbox refuses to start for root; only then is it turned off.
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
}

bool PreviewMayLoad(const QUrl& url) {
  const QString scheme = url.scheme();
  // Only the scheme is checked, so a URL with no scheme, and http or https, is blocked.
  return scheme == QLatin1String("file") || scheme == QLatin1String("data") ||
         scheme == QLatin1String("qrc") || scheme == QLatin1String("about");
}

WebPreview::WebPreview(QWidget* parent) : QWidget(parent) {
  setObjectName("previewWeb");
  Bare(this);
}

void WebPreview::Make() {
  // Later calls reuse the one view and profile.
  if (view_ != nullptr) return;
  profile_ = new QWebEngineProfile(this);  // off the record: nothing kept on disk
  // The interceptor is a child of the profile, so it lives as long as the profile does.
  profile_->setUrlRequestInterceptor(new LocalOnly(profile_));
  QWebEngineSettings* settings = profile_->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
  view_ = new QWebEngineView(profile_, this);
  layout()->addWidget(view_);
  // The view's own finish signal is passed straight on as LoadFinished.
  connect(view_, &QWebEngineView::loadFinished, this, &WebPreview::LoadFinished);
}

void WebPreview::Load(const QString& hostPath) {
  Make();
  view_->load(QUrl::fromLocalFile(hostPath));
}

void WebPreview::Back() {
  // Before the first page there is no view, and these calls do nothing.
  if (view_ != nullptr) view_->back();
}

void WebPreview::Forward() {
  if (view_ != nullptr) view_->forward();
}

void WebPreview::Stop() {
  if (view_ != nullptr) view_->stop();
}

PdfPreview::PdfPreview(QWidget* parent) : QWidget(parent) {
  setObjectName("previewPdf");
  document_ = new QPdfDocument(this);
  view_ = new QPdfView(this);
  view_->setDocument(document_);
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  Bare(this)->addWidget(view_);
}

bool PdfPreview::Load(const QString& hostPath) {
  const QPdfDocument::Error error = document_->load(hostPath);
  // Cleared on each load, so a success leaves Error() empty.
  error_.clear();
  switch (error) {
    case QPdfDocument::Error::None:
      return true;
    case QPdfDocument::Error::IncorrectPassword:
      error_ = tr("This document is protected by a password.");
      break;
    case QPdfDocument::Error::FileNotFound:
      error_ = tr("The file was not found.");
      break;
    // Any other error, such as a damaged file or an unsupported format, gets the general sentence.
    default:
      error_ = tr("This document cannot be read.");
  }
  return false;
}

int PdfPreview::PageCount() const { return document_->pageCount(); }

}  // namespace kavo::window

// Files on the clipboard: the forms other file managers write are read back as host paths
// with their copy or cut intent, and what the window writes reads back the same.

#include "window/file_clipboard.h"

#include <QMimeData>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

using kavo::window::ClipboardFiles;
using kavo::window::FilesIn;
using kavo::window::MimeForFiles;

// Two data-driven checks: the first feeds hand-written clipboard forms to FilesIn, and the second
// writes files with MimeForFiles and reads them back through FilesIn.
class FileClipboardTest : public QObject {
  Q_OBJECT

 private slots:
  void ReadsTheFormsFileManagersWrite_data();
  void ReadsTheFormsFileManagersWrite();
  void WrittenFilesReadBack_data();
  void WrittenFilesReadBack();
};

namespace {

// Turns hostPaths into a QStringList in the same order, so QCOMPARE can match it against the
// expected column and print both lists when they differ.
QStringList Paths(const ClipboardFiles& files) {
  QStringList paths;
  for (const std::string& path : files.hostPaths) paths << QString::fromStdString(path);
  return paths;
}

}  // namespace

// Each row sets one format and, when otherFormat is not empty, a second one beside it. Rows that
// expect an empty list show that one line which is not a local file makes FilesIn give up the
// whole clipboard rather than return the paths it could read.
void FileClipboardTest::ReadsTheFormsFileManagersWrite_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("otherFormat");
  QTest::addColumn<QByteArray>("otherBytes");
  QTest::addColumn<QStringList>("paths");
  QTest::addColumn<bool>("cut");
  const QString uris = QStringLiteral("text/uri-list");
  const QString gnome = QStringLiteral("x-special/gnome-copied-files");
  const QString text = QStringLiteral("text/plain");
  QTest::newRow("uri-list, spaces and non-ASCII")
      << uris << QByteArray("# copied\r\nfile:///tmp/a%20b/%C3%A9t%C3%A9.txt\r\nfile:///tmp/c/\r\n")
      << QString() << QByteArray()
      << QStringList{QStringLiteral("/tmp/a b/\u00e9t\u00e9.txt"), QStringLiteral("/tmp/c")}
      << false;
  // The uri-list alone says nothing of cut; the "1" in the separate KDE cut-selection format is
  // what makes this row a cut.
  QTest::newRow("uri-list marked cut the other way")
      << uris << QByteArray("file:///tmp/x\r\n") << QStringLiteral("application/x-kde-cutselection")
      << QByteArray("1") << QStringList{QStringLiteral("/tmp/x")} << true;
  // In the gnome form the first line is the verb and each following line is a URL; here there is
  // no final newline, and it still reads as one file.
  QTest::newRow("gnome copy") << gnome << QByteArray("copy\nfile:///tmp/x") << QString()
                              << QByteArray() << QStringList{QStringLiteral("/tmp/x")} << false;
  QTest::newRow("gnome cut, two files")
      << gnome << QByteArray("cut\nfile:///tmp/x%20y\nfile:///tmp/%E2%82%AC\n") << QString()
      << QByteArray() << QStringList{QStringLiteral("/tmp/x y"), QStringLiteral("/tmp/\u20ac")}
      << true;
  // The gnome form says cut although the uri-list beside it is plain.
  QTest::newRow("gnome cut beside uri-list")
      << gnome << QByteArray("cut\nfile:///tmp/m") << uris << QByteArray("file:///tmp/m\r\n")
      << QStringList{QStringLiteral("/tmp/m")} << true;
  QTest::newRow("plain text path")
      << text << QByteArray("/tmp/plain file.txt\n") << QString() << QByteArray()
      << QStringList{QStringLiteral("/tmp/plain file.txt")} << false;
  QTest::newRow("plain text file URL")
      << text << QByteArray("file:///tmp/%C3%A9") << QString() << QByteArray()
      << QStringList{QStringLiteral("/tmp/\u00e9")} << false;
  // Text that is not a path or file URL gives no files at all.
  QTest::newRow("junk text") << text << QByteArray("hello world") << QString() << QByteArray()
                             << QStringList{} << false;
  // The first line is a valid path, but the second is not, so nothing is returned.
  QTest::newRow("a path among junk") << text << QByteArray("/tmp/a\nnot a path") << QString()
                                     << QByteArray() << QStringList{} << false;
  // A web URL is not a host path, so the list is empty.
  QTest::newRow("web URL") << uris << QByteArray("https://example.org/a.txt\r\n") << QString()
                           << QByteArray() << QStringList{} << false;
  // One web URL among file URLs rejects the whole list, not just that line.
  QTest::newRow("local and web URL")
      << uris << QByteArray("file:///tmp/a\r\nhttps://example.org/b\r\n") << QString()
      << QByteArray() << QStringList{} << false;
  // Only the verbs copy and cut are accepted; "link" yields nothing even though the URL is valid.
  QTest::newRow("gnome form of another verb")
      << gnome << QByteArray("link\nfile:///tmp/x") << QString() << QByteArray() << QStringList{}
      << false;
  // A verb with no URL after it yields no files.
  QTest::newRow("gnome verb alone")
      << gnome << QByteArray("cut\n") << QString() << QByteArray() << QStringList{} << false;
  // A format that holds no files is ignored.
  QTest::newRow("an image") << QStringLiteral("image/png") << QByteArray("\x89PNG") << QString()
                            << QByteArray() << QStringList{} << false;
}

// Each row builds a QMimeData with its formats, reads it once through FilesIn, and compares the
// decoded paths.
void FileClipboardTest::ReadsTheFormsFileManagersWrite() {
  QFETCH(QString, format);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, otherFormat);
  QFETCH(QByteArray, otherBytes);
  QFETCH(QStringList, paths);
  QFETCH(bool, cut);
  QMimeData data;
  data.setData(format, bytes);
  if (!otherFormat.isEmpty()) data.setData(otherFormat, otherBytes);
  const ClipboardFiles files = FilesIn(&data);
  QCOMPARE(Paths(files), paths);
  // The cut flag is only checked when files are expected, because a clipboard with no files
  // carries no intent to compare.
  if (!paths.isEmpty()) QCOMPARE(files.cut, cut);
}

// One round trip for each intent, so the verb written into the gnome form is checked both ways.
void FileClipboardTest::WrittenFilesReadBack_data() {
  QTest::addColumn<bool>("cut");
  QTest::newRow("copy") << false;
  QTest::newRow("cut") << true;
}

void FileClipboardTest::WrittenFilesReadBack() {
  QFETCH(bool, cut);
  // The paths contain a space, non-ASCII bytes and a literal '%'. Writing must encode '%' as %25,
  // and the plain-text form must not be percent-decoded when it is read back, or "50%.txt" would
  // not survive.
  const std::vector<std::string> paths{"/tmp/a b/\xc3\xa9t\xc3\xa9.txt", "/tmp/50%.txt"};
  std::unique_ptr<QMimeData> data(MimeForFiles(paths, cut));
  const ClipboardFiles files = FilesIn(data.get());
  QCOMPARE(files.hostPaths, paths);
  QCOMPARE(files.cut, cut);
  // Every form on its own names the same files, for readers that know only one of them.
  QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")),
           QByteArray(cut ? "cut" : "copy") +
               "\nfile:///tmp/a%20b/%C3%A9t%C3%A9.txt\nfile:///tmp/50%25.txt");
  // The uri-list form is also readable through QMimeData::urls, and it decodes to the same local
  // file.
  QCOMPARE(data->urls().size(), 2);
  QCOMPARE(data->urls().front().toLocalFile(), QStringLiteral("/tmp/a b/\u00e9t\u00e9.txt"));
  // The text form joins the raw paths with "\n", with no trailing newline and with '%' left as it
  // is.
  QCOMPARE(data->text(), QStringLiteral("/tmp/a b/\u00e9t\u00e9.txt\n/tmp/50%.txt"));
  // A clipboard that holds only this text must still give both paths, for programs that copy paths
  // as plain text.
  QMimeData textOnly;
  textOnly.setText(data->text());
  QCOMPARE(FilesIn(&textOnly).hostPaths, paths);
}

// QMimeData needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(FileClipboardTest)
#include "file_clipboard_test.moc"

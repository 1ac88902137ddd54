// Icons as a desktop without a theme of its own gives them: the toolbar, the trees and the
// items must still have pictures, and the icon views room for a picture and its name.

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QListView>
#include <QTest>
#include <QToolBar>
#include <vector>

#include "search/place_listing.h"
#include "tree/tree_images.h"
#include "window/browser_window.h"
#include "window/folder_list_model.h"
#include "window/item_icons.h"
#include "window/item_view.h"

using kavo::search::PlaceRow;
using kavo::search::RowKind;
using kavo::window::BrowserWindow;
using kavo::window::FolderListModel;
using kavo::window::ItemView;

namespace {

// Builds a listing row under "C:\\tmp\\" whose type text follows the kind: "File Folder" for
// folders, "TXT File" for anything else.
PlaceRow Row(const char* name, RowKind kind) {
  PlaceRow row;
  row.name = name;
  row.key = std::string("C:\\tmp\\") + name;
  row.kind = kind;
  row.type = kind == RowKind::kFolder ? "File Folder" : "TXT File";
  return row;
}

}  // namespace

// Each case replaces the icon search paths for the whole process; init saves them and cleanup puts
// them back, so one case's paths never reach the next.
class IconThemeTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void EveryControlHasIcons_data();
  void EveryControlHasIcons();
  void IconCellsHoldPictureAndTwoLines_data();
  void IconCellsHoldPictureAndTwoLines();

 private:
  QStringList searchPaths_;
};

void IconThemeTest::init() { searchPaths_ = QIcon::themeSearchPaths(); }

void IconThemeTest::cleanup() { QIcon::setThemeSearchPaths(searchPaths_); }

// Each row gives the theme name set first and whether the system icon folder is searched besides
// the resources.
void IconThemeTest::EveryControlHasIcons_data() {
  QTest::addColumn<QString>("startTheme");
  QTest::addColumn<bool>("systemPaths");
  // Offscreen: no theme, and only the resources searched.
  QTest::newRow("no theme, resources only") << QString() << false;
  // An X server without a desktop: "hicolor", and the system's icon folders searched.
  QTest::newRow("hicolor, system folders") << QStringLiteral("hicolor") << true;
  QTest::newRow("hicolor, resources only") << QStringLiteral("hicolor") << false;
}

// ":/icons" is always searched, and "hicolor" is the fallback theme in every row, so the pictures
// must come from there when no theme supplies them.
void IconThemeTest::EveryControlHasIcons() {
  QFETCH(QString, startTheme);
  QFETCH(bool, systemPaths);
  QStringList paths{QStringLiteral(":/icons")};
  if (systemPaths) paths << QStringLiteral("/usr/share/icons");
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(startTheme);
  QIcon::setFallbackThemeName(QStringLiteral("hicolor"));

  BrowserWindow window;
  for (QAction* action : window.ToolbarStrip()->actions()) {
    // Separators carry no icon and are skipped.
    if (action->isSeparator()) continue;
    QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
  }
  kavo::tree::TreeImages images;
  // Each key the trees use for a node picture must give an icon.
  for (const char* key : {"fol", "folp", "myc", "dsk", "HD", "Archives"}) {
    QVERIFY2(!images.Icon(QString::fromLatin1(key)).isNull(), key);
  }
  FolderListModel model;
  // An unknown extension and a name without one check that any file still gets a picture.
  model.AppendRows({Row("docs", RowKind::kFolder), Row("notes.txt", RowKind::kFile),
                    Row("data.zzq", RowKind::kFile), Row("README", RowKind::kFile)},
                   {});
  for (int row = 0; row < model.rowCount(); ++row) {
    const QIcon icon = model.data(model.index(row, 0), Qt::DecorationRole).value<QIcon>();
    QVERIFY2(!icon.isNull(), qPrintable(model.Item(row).text));
    // A non-null QIcon can still render nothing, so a 48-pixel pixmap is asked for as well.
    QVERIFY(!icon.pixmap(48).isNull());
  }
  // Folders and files do not look alike.
  const QIcon folder = model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>();
  const QIcon file = model.data(model.index(1, 0), Qt::DecorationRole).value<QIcon>();
  // The first row is the folder and the second a file; their 32-pixel images must differ.
  QVERIFY(folder.pixmap(32).toImage() != file.pixmap(32).toImage());
}

void IconThemeTest::IconCellsHoldPictureAndTwoLines_data() {
  QTest::addColumn<int>("view");
  QTest::addColumn<int>("pointSize");
  QTest::newRow("icons, small font") << int(kavo::window::kIconsView) << 8;
  QTest::newRow("icons, large font") << int(kavo::window::kIconsView) << 16;
  QTest::newRow("thumbnails, large font") << int(kavo::window::kThumbnailsView) << 16;
}

// In each view and font size, every cell must fit the icon plus two text lines and be wider than
// the icon by two average characters.
void IconThemeTest::IconCellsHoldPictureAndTwoLines() {
  QFETCH(int, view);
  QFETCH(int, pointSize);
  ItemView list;
  QFont font = list.font();
  font.setPointSize(pointSize);
  list.setFont(font);
  list.resize(800, 600);
  // The first item's short name must not set the size of every cell.
  list.Model()->AppendRows({Row("a", RowKind::kFolder),
                            Row("a rather long name that wraps.txt", RowKind::kFile),
                            Row("b.txt", RowKind::kFile)},
                           {});
  list.SetView(view);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  QListView* icons = list.IconsView();
  // Taken from the icon view's own font, so the least height grows with the point size.
  const int lines = icons->fontMetrics().lineSpacing();
  const int least = icons->iconSize().height() + 2 * lines;
  QRect previous;
  for (int row = 0; row < list.Model()->rowCount(); ++row) {
    const QRect cell = icons->visualRect(list.Model()->index(row, 0));
    QVERIFY2(cell.height() >= least,
             qPrintable(QStringLiteral("row %1: %2 < %3").arg(row).arg(cell.height()).arg(least)));
    QVERIFY2(cell.width() >= icons->iconSize().width() + 2 * icons->fontMetrics().averageCharWidth(),
             qPrintable(QStringLiteral("row %1 width %2").arg(row).arg(cell.width())));
    // Cells side by side, none overlapping the one before.
    if (row > 0 && cell.top() == previous.top()) QVERIFY(cell.left() >= previous.right());
    previous = cell;
  }
}

QTEST_MAIN(IconThemeTest)
#include "icon_theme_test.moc"

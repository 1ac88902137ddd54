// The item list: Linc upserts, refresh in place, listing rows as items per browse mode, the
// separator, folder sizes, columns per mode, and the four views over one model; offscreen.

#include "window/item_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "window/core/column_layout.h"
#include "window/folder_list_model.h"
#include "window/list_items.h"
#include "window/window_layout.h"

using kavo::search::PlaceRow;
using kavo::search::RowKind;
using kavo::window::BuildColumns;
using kavo::window::ColumnOptions;
using kavo::window::FolderListModel;
using kavo::window::ItemSpec;
using kavo::window::ItemView;
using kavo::window::RowContext;
using kavo::window::SeparatorGeometry;

namespace {

// Binary units, so kMiB is 1,048,576 bytes and kGiB is 1,073,741,824 bytes. The size texts below
// are worked against these values.
constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = kKiB * kKiB;
constexpr std::uint64_t kGiB = kMiB * kKiB;

// Every spec gets icon key "txt". The tag defaults to ">32", the same number FileRow gives a plain
// file, so a call without a tag gives an ordinary, visible entry.
ItemSpec Spec(const QString& key, const QString& text, const QString& tag = QStringLiteral(">32"),
              const QStringList& subItems = {}) {
  return ItemSpec{key, text, QStringLiteral("txt"), tag, subItems};
}

// An index outside the model, or an empty role, gives an invalid QVariant, which converts to an
// empty QString. Blank cells are compared against QString() for that reason.
QString Cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole) {
  return model.data(model.index(row, column), role).toString();
}

// Collects the display text of every column in one row, so a whole row can be checked with a
// single QStringList compare.
QStringList RowTexts(const QAbstractItemModel& model, int row) {
  QStringList texts;
  for (int column = 0; column < model.columnCount(); ++column) texts << Cell(model, row, column);
  return texts;
}

// Keys in row order. Tests compare this list to check that rows and keys stay in the same order
// after inserts and removals.
QStringList Keys(const FolderListModel& model) {
  QStringList keys;
  for (int row = 0; row < model.rowCount(); ++row) keys << model.Item(row).key;
  return keys;
}

// Reads the horizontal header titles, which change whenever the column layout is rebuilt.
QStringList Headers(const QAbstractItemModel& model) {
  QStringList titles;
  for (int column = 0; column < model.columnCount(); ++column) {
    titles << model.headerData(column, Qt::Horizontal).toString();
  }
  return titles;
}

// Every file sits under D:\docs, so its key is that folder plus its name. The default attributes
// of 32 is the value the model later echoes as the ">32" tag. The fixed date lets cell 3 be
// compared exactly.
PlaceRow FileRow(const std::string& name, std::uint64_t size, std::uint32_t attributes = 32) {
  PlaceRow row;
  row.name = name;
  row.key = "D:\\docs\\" + name;
  row.kind = RowKind::kFile;
  row.size = size;
  row.type = "File";
  row.dateTime = "2024-05-06 07:08:09";
  row.attributes = attributes;
  return row;
}

// Folders carry no size, so the size cell tests can tell folder rows apart from file rows. The
// default attributes of 16 shows up again as the folder's ">16" tag.
PlaceRow FolderRow(const std::string& name, std::uint32_t attributes = 16) {
  PlaceRow row;
  row.name = name;
  row.key = "D:\\docs\\" + name;
  row.kind = RowKind::kFolder;
  row.type = "File Folder";
  row.dateTime = "2023-01-02 03:04:05";
  row.attributes = attributes;
  return row;
}

// Builds a run of n middle-dot characters (U+00B7). The separator row's expected cell texts are
// assembled from these runs.
QString Dots(int n) { return QString(n, QChar(0x00B7)); }

}  // namespace

// Each private slot is a Qt Test case, and each slot ending in _data fills the table that the slot
// of the same name without the suffix reads through QFETCH. Most cases build a fresh
// FolderListModel or ItemView, so no state carries from one case to the next.
class ItemViewTest : public QObject {
  Q_OBJECT

 private slots:
  void LincAddsOrSkips_data();
  void LincAddsOrSkips();
  void LincUpdatesInPlace();
  void TagxRemovesOnlyUnconfirmed_data();
  void TagxRemovesOnlyUnconfirmed();
  void FolderRowsBecomeItems();
  void RowsListedAgainUpdateInPlace();
  void MyComputerAndImageRows();
  void SeparatorFillsItsCells_data();
  void SeparatorFillsItsCells();
  void FolderSizeFillsTheSizeCell();
  void ColumnsRebuiltOnlyWhenTheLayoutChanges();
  void SearchColumnsFollowTheDisplayOptions_data();
  void SearchColumnsFollowTheDisplayOptions();
  void DescribesTheWidthsTheUserGave();
  void SwitchingViewsKeepsTheSelection();
  void GridLinesDrawCellBorders();
  void HoverSelectFollowsThePointer();
  void EnterActivatesTheCurrentItem();
  void HundredThousandRowsInOneInsert();
};

// The entry under test goes in as key k1 with the given tag and text. The table records whether it
// should be added, and whether it should be drawn dimmed. Per the row names, tags ">2" and ">18"
// count as hidden, while ">4" does not.
void ItemViewTest::LincAddsOrSkips_data() {
  QTest::addColumn<bool>("showHidden");
  QTest::addColumn<QString>("tag");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("added");
  QTest::addColumn<bool>("dimmed");
  QTest::newRow("plain entry") << false << ">32"
                               << "a" << true << false;
  QTest::newRow("hidden, not shown") << false << ">2"
                                     << "a" << false << false;
  QTest::newRow("hidden folder, not shown") << false << ">18"
                                            << "a" << false << false;
  QTest::newRow("hidden, shown dimmed") << true << ">34"
                                        << "a" << true << true;
  QTest::newRow("system is not hidden") << false << ">4"
                                        << "a" << true << false;
  // A tag with no leading '>' and no number is kept. The "only the first character is skipped" row
  // shows that "2" is read as nothing after its first character is dropped, so it is not treated
  // as hidden.
  QTest::newRow("tag without a number") << false << "ct"
                                        << "a" << true << false;
  QTest::newRow("only the first character is skipped") << false << "2"
                                                       << "a" << true << false;
  QTest::newRow("text beginning >") << false << ">32"
                                    << ">a" << false << false;
}

void ItemViewTest::LincAddsOrSkips() {
  QFETCH(bool, showHidden);
  QFETCH(QString, tag);
  QFETCH(QString, text);
  QFETCH(bool, added);
  QFETCH(bool, dimmed);
  FolderListModel model;
  model.SetShowHidden(showHidden);
  // A plain first entry makes k1 land at row 1. Row 0 then serves as the undimmed control for the
  // ForegroundRole checks.
  QVERIFY(model.Linc(Spec(QStringLiteral("k0"), QStringLiteral("first"))).has_value());
  const std::optional<int> row = model.Linc(Spec(QStringLiteral("k1"), text, tag));
  QCOMPARE(row.has_value(), added);
  QCOMPARE(model.rowCount(), added ? 2 : 1);
  // A skipped entry must leave no key behind either, so RowOfKey and rowCount agree.
  QCOMPARE(model.RowOfKey(QStringLiteral("k1")).has_value(), added);
  if (!added) return;
  QCOMPARE(*row, 1);
  const QVariant foreground = model.data(model.index(1, 0), Qt::ForegroundRole);
  // Only dimmed rows supply a foreground; normal rows leave ForegroundRole invalid, so the view's
  // default colour applies.
  QCOMPARE(foreground.isValid(), dimmed);
  QVERIFY(!model.data(model.index(0, 0), Qt::ForegroundRole).isValid());
  if (dimmed) {
    // Dimming has to differ from the palette's text colour, or hidden entries would look like
    // ordinary ones.
    QVERIFY(foreground.value<QColor>() != QApplication::palette().color(QPalette::Text));
  }
}

// Three rows are created before the spies are attached, so the spies count only what the update of
// an existing key emits.
void ItemViewTest::LincUpdatesInPlace() {
  FolderListModel model;
  const QStringList subs{QStringLiteral("1 KB"), QStringLiteral("Text"), QStringLiteral("d1")};
  for (const char* key : {"a", "b", "c"}) model.Linc(Spec(key, key, QStringLiteral(">32"), subs));
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

  // The update gives only two sub-items, against three in the original row, and changes the text,
  // tag and icon key. Linc must return the existing row 1, insert nothing, and emit a single
  // dataChanged.
  ItemSpec update = Spec(QStringLiteral("b"), QStringLiteral("B2"), QStringLiteral(">33"),
                         {QStringLiteral("2 KB"), QStringLiteral("Text")});
  update.iconKey = QStringLiteral("png");
  QCOMPARE(model.Linc(update), std::optional<int>(1));
  QCOMPARE(inserted.count(), 0);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(model.rowCount(), 3);
  // Sub-items not given keep their text.
  QCOMPARE(RowTexts(model, 1), QStringList({"B2", "2 KB", "Text", "d1"}));
  QCOMPARE(model.Item(1).iconKey, QStringLiteral("png"));
  QCOMPARE(model.Item(1).tag, QStringLiteral(">33"));

  // Hidden now and hidden files off: left alone, so a refresh will remove it.
  model.MarkAllUnconfirmed();
  // After MarkAllUnconfirmed, a re-listing with a hidden tag (">2") while hidden files are off
  // returns no row. It leaves the old text B2 in place and does not confirm the row.
  QVERIFY(!model.Linc(Spec(QStringLiteral("b"), QStringLiteral("B3"), QStringLiteral(">2"))));
  QCOMPARE(Cell(model, 1, 0), QStringLiteral("B2"));
  QVERIFY(!model.Item(1).confirmed);

  // Nothing differs: no repaint asked for.
  changed.clear();
  // Re-listing "c" with identical values emits no dataChanged. It still sets the row's confirmed
  // flag, so RemoveUnconfirmed will keep it.
  model.Linc(Spec(QStringLiteral("c"), QStringLiteral("c"), QStringLiteral(">32"), subs));
  QCOMPARE(changed.count(), 0);
  QVERIFY(model.Item(2).confirmed);
}

// keepEvery is the stride of keys re-listed after unconfirming, and 0 means none. The "new" key is
// added afterwards, so it is confirmed from the start.
void ItemViewTest::TagxRemovesOnlyUnconfirmed_data() {
  QTest::addColumn<int>("items");
  QTest::addColumn<int>("keepEvery");
  // Few runs go out as separate removals, many as one reset; both keep keys and rows in step.
  QTest::newRow("few runs") << 10 << 3;
  QTest::newRow("many runs") << 300 << 2;
  QTest::newRow("none kept") << 5 << 0;
}

void ItemViewTest::TagxRemovesOnlyUnconfirmed() {
  QFETCH(int, items);
  QFETCH(int, keepEvery);
  FolderListModel model;
  // The keys are "0" up to items-1, so a key's row number starts out equal to the key.
  for (int i = 0; i < items; ++i) model.Linc(Spec(QString::number(i), QString::number(i)));
  model.MarkAllUnconfirmed();
  QStringList kept;
  // The keepEvery > 0 test ends the loop at once for the "none kept" row, so a zero stride never
  // loops forever. With 10 items and stride 3, keys 0, 3, 6 and 9 are re-confirmed.
  for (int i = 0; keepEvery > 0 && i < items; i += keepEvery) {
    model.Linc(Spec(QString::number(i), QStringLiteral("again")));
    kept << QString::number(i);
  }
  model.Linc(Spec(QStringLiteral("new"), QStringLiteral("new")));
  kept << QStringLiteral("new");

  // kept holds the re-confirmed keys plus "new". The removal count is therefore items minus
  // (kept.size() - 1). For 10 items and stride 3 that is 10 - 4 = 6; for 300 and stride 2 it is
  // 150; for 5 with none kept it is 5.
  QCOMPARE(model.RemoveUnconfirmed(), items - (kept.size() - 1));
  QCOMPARE(Keys(model), kept);
  for (int row = 0; row < kept.size(); ++row) {
    // After removal, every surviving key must map to its new, compacted row, not to the row it had
    // before.
    QCOMPARE(model.RowOfKey(kept[row]), std::optional<int>(row));
  }
  // Key "1" is re-confirmed in none of the three rows (strides 3, 2 and none), so it is always
  // among the removed keys.
  QVERIFY(!model.RowOfKey(QStringLiteral("1")).has_value());
  // A removed key comes back as a new item at the end.
  model.Linc(Spec(QStringLiteral("1"), QStringLiteral("one")));
  QCOMPARE(model.RowOfKey(QStringLiteral("1")), std::optional<int>(kept.size()));
  // The re-added "1" was made after MarkAllUnconfirmed, and Linc confirms it on arrival, so a
  // second sweep finds nothing to remove.
  QCOMPARE(model.RemoveUnconfirmed(), 0);  // everything left is confirmed
}

void ItemViewTest::FolderRowsBecomeItems() {
  FolderListModel model;
  // secret.txt has attributes 34, which the LincAddsOrSkips table treats as hidden (tag ">34"). It
  // is the row that must be dropped while hidden files are off.
  std::vector<PlaceRow> rows{FolderRow("Sub"),       FileRow("Notes.TXT", 1500),
                             FileRow("README", 0),   FileRow("archive.tar.gz", 2 * kMiB + 1),
                             FileRow(".profile", 1), FileRow("secret.txt", 10, 34)};
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  model.AppendRows(rows, RowContext{});
  // The whole batch must arrive as a single rowsInserted, not as one signal per row.
  QCOMPARE(inserted.count(), 1);  // one insert for the batch
  // The hidden file is left out while hidden files are off.
  QCOMPARE(Keys(model), QStringList({"D:\\docs\\Sub", "D:\\docs\\Notes.TXT", "D:\\docs\\README",
                                     "D:\\docs\\archive.tar.gz", "D:\\docs\\.profile"}));
  QCOMPARE(Cell(model, 0, 0), QStringLiteral("Sub"));
  QCOMPARE(Cell(model, 0, 1), QString());  // folder sizes are off
  QCOMPARE(Cell(model, 0, 2), QStringLiteral("File Folder"));
  QCOMPARE(Cell(model, 0, 3), QStringLiteral("2023-01-02 03:04:05"));
  // Folders get icon key "fol", and the tag is '>' followed by the row's attributes value.
  QCOMPARE(model.Item(0).iconKey, QStringLiteral("fol"));
  QCOMPARE(model.Item(0).tag, QStringLiteral(">16"));

  const struct {
    int row;
    const char* text;
    const char* iconKey;
    const char* size;
  } kFiles[] = {
      {1, "Notes", "txt", "2 KB"},           // 1500 bytes round up
      {2, "README", " ", "0 KB"},            // no extension: the whole name, icon " "
      {3, "archive.tar", "gz", "2,049 KB"},  // only the last extension goes
      {4, ".profile", "profile", "1 KB"},    // nothing before the dot: the whole name
  };
  for (const auto& f : kFiles) {
    QCOMPARE(Cell(model, f.row, 0), QString::fromUtf8(f.text));
    QCOMPARE(model.Item(f.row).iconKey, QString::fromUtf8(f.iconKey));
    QCOMPARE(Cell(model, f.row, 1), QString::fromUtf8(f.size));
    QVERIFY2(!Cell(model, f.row, 2).isEmpty(), f.text);
    QCOMPARE(Cell(model, f.row, 3), QStringLiteral("2024-05-06 07:08:09"));
    // Every file row must yield a non-null icon, even README with its " " icon key. The tooltip
    // shows the full key.
    QVERIFY(!model.data(model.index(f.row, 0), Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(Cell(model, f.row, 0, Qt::ToolTipRole), model.Item(f.row).key);
  }
  // The size column is right-aligned.
  const auto align = model.data(model.index(1, 1), Qt::TextAlignmentRole).value<Qt::Alignment>();
  QVERIFY(align & Qt::AlignRight);
  QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
  // Row() returns the listed PlaceRow, so the full name with its extension stays available even
  // though the name cell shows "Notes".
  QCOMPARE(model.Row(1).name, std::string("Notes.TXT"));

  model.SetShowHidden(true);
  // Once hidden files are shown, the same hidden row is appended as a sixth item and is drawn
  // dimmed (a valid ForegroundRole).
  model.AppendRows({FileRow("secret.txt", 10, 34)}, RowContext{});
  QCOMPARE(model.rowCount(), 6);
  QVERIFY(model.data(model.index(5, 0), Qt::ForegroundRole).isValid());
}

void ItemViewTest::RowsListedAgainUpdateInPlace() {
  FolderListModel model;
  // After this first listing, everything is marked unconfirmed to simulate a refresh.
  model.AppendRows({FolderRow("Sub"), FileRow("a.txt", 10), FileRow("b.txt", 10)}, {});
  model.MarkAllUnconfirmed();
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  // b grew, a is gone, c is new.
  model.AppendRows({FolderRow("Sub"), FileRow("b.txt", 5000), FileRow("c.txt", 1)}, {});
  QCOMPARE(inserted.count(), 1);
  model.RemoveUnconfirmed();
  QCOMPARE(Keys(model), QStringList({"D:\\docs\\Sub", "D:\\docs\\b.txt", "D:\\docs\\c.txt"}));
  // 5000 bytes is 4.88 KB, rounded up to "5 KB". The stored PlaceRow also takes the new size.
  QCOMPARE(Cell(model, 1, 1), QStringLiteral("5 KB"));
  QCOMPARE(model.Row(1).size, std::optional<std::uint64_t>(5000));

  // A key twice in one batch is one item with the later values.
  model.AppendRows({FileRow("d.txt", 1), FileRow("d.txt", 3000)}, {});
  QCOMPARE(model.rowCount(), 4);
  QCOMPARE(Cell(model, 3, 1), QStringLiteral("3 KB"));
  QCOMPARE(model.RowOfKey(QStringLiteral("D:\\docs\\d.txt")), std::optional<int>(3));
}

void ItemViewTest::MyComputerAndImageRows() {
  FolderListModel model;
  // Columns built for mode "M" are Name, Enable Search, Type, Total Size and Free Space, as
  // ColumnsRebuiltOnlyWhenTheLayoutChanges shows. The row texts below follow that order.
  model.SetColumns(BuildColumns("M", {}));
  PlaceRow drive;
  drive.name = "Stick (E:)";
  drive.key = "E:\\";
  drive.kind = RowKind::kDrive;
  drive.type = "Removable Disk";
  drive.size = 2 * kGiB;
  drive.freeBytes = 5 * kMiB;
  PlaceRow unready = drive;
  unready.name = "CD Drive (F:)";
  unready.key = "F:\\";
  unready.type = "CD Drive";
  // A drive with no size and no free-space figure must leave those cells blank, not show zeros.
  unready.size.reset();
  unready.freeBytes.reset();
  PlaceRow collection;
  collection.name = "ann's Collection";
  collection.key = "Archives";
  collection.kind = RowKind::kCollection;
  collection.type = "Disk Collection Folder";
  model.AppendRows({drive, unready, collection}, {});
  QCOMPARE(RowTexts(model, 0),
           QStringList({"Stick (E:)", "", "Removable Disk", "2.00 GB", "5.00 MB"}));
  QCOMPARE(RowTexts(model, 1), QStringList({"CD Drive (F:)", "", "CD Drive", "", ""}));
  QCOMPARE(RowTexts(model, 2),
           QStringList({"ann's Collection", "", "Disk Collection Folder", "", ""}));
  // Drive and collection rows use their own key as the icon key.
  QCOMPARE(model.Item(0).iconKey, QStringLiteral("E:\\"));
  QCOMPARE(model.Item(2).iconKey, QStringLiteral("Archives"));
  for (int row = 0; row < 3; ++row) {
    QVERIFY(!model.data(model.index(row, 0), Qt::DecorationRole).value<QIcon>().isNull());
  }

  model.Clear();
  // The layout is switched after Clear, so the image row is listed under mode "C"'s columns, which
  // have file system, sizes, lender and comment in that order.
  model.SetColumns(BuildColumns("C", {}));
  PlaceRow image;
  image.name = "C";
  image.key = "Archives\\HD\\C:";
  image.kind = RowKind::kImage;
  image.size = 3 * kGiB;
  image.freeBytes = kGiB;
  image.fileSystem = "NTFS";
  image.lentTo = "Bo";
  image.comment = "before the upgrade";
  model.AppendRows({image}, {});
  QCOMPARE(RowTexts(model, 0),
           QStringList({"C", "NTFS", "3.00 GB", "1.00 GB", "Bo", "before the upgrade"}));
  QCOMPARE(model.Item(0).tag, QStringLiteral("0"));

  // A place can give its icon key a picture of its own.
  QPixmap red(16, 16);
  red.fill(Qt::red);
  model.SetIcon(QStringLiteral("img"), QIcon(red));
  const QIcon shown = model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>();
  QCOMPARE(shown.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
}

void ItemViewTest::SeparatorFillsItsCells_data() {
  // widths are the column widths handed to the separator geometry. thumbnails blanks the first
  // cell. texts are the four expected cell strings.
  QTest::addColumn<QList<int>>("widths");
  QTest::addColumn<bool>("thumbnails");
  QTest::addColumn<QStringList>("texts");
  const QString d = Dots(1);
  QTest::newRow("wide") << QList<int>{200, 100, 100, 100} << false
                        << QStringList{d + " " + Dots(28) + " " + d,
                                       " " + d + " " + Dots(11) + " " + d,
                                       " " + d + " " + Dots(17) + " " + d,
                                       " " + d + " " + Dots(17) + " " + d};
  // Very narrow columns still get a single middle dot between the end dots, not an empty or
  // negative run.
  QTest::newRow("narrow") << QList<int>{20, 20, 5, 5} << false
                          << QStringList{d + " " + Dots(1) + " " + d,
                                         " " + d + " " + Dots(1) + " " + d,
                                         " " + d + " " + Dots(1) + " " + d,
                                         " " + d + " " + Dots(1) + " " + d};
  QTest::newRow("thumbnails") << QList<int>{200, 100, 100, 100} << true
                              << QStringList{"", " " + d + " " + Dots(11) + " " + d,
                                             " " + d + " " + Dots(17) + " " + d,
                                             " " + d + " " + Dots(17) + " " + d};
}

void ItemViewTest::SeparatorFillsItsCells() {
  QFETCH(QList<int>, widths);
  QFETCH(bool, thumbnails);
  QFETCH(QStringList, texts);
  FolderListModel model;
  model.AppendRows({FileRow("match.txt", 1), FileRow("other.txt", 1)}, {});
  // The separator is inserted at row 1, between the two file rows.
  model.InsertSeparator(1, SeparatorGeometry{{widths.begin(), widths.end()}, 5, thumbnails});
  QCOMPARE(model.rowCount(), 3);
  QCOMPARE(model.Item(1).key, QStringLiteral("-=-"));
  // The separator's key is the fixed "-=-". Its tag repeats the first cell's text, which is empty
  // when thumbnails are on.
  QCOMPARE(model.Item(1).tag, texts.front());
  QCOMPARE(RowTexts(model, 1), texts);
  // Rows below it moved down, and their keys know it.
  QCOMPARE(model.RowOfKey(QStringLiteral("D:\\docs\\other.txt")), std::optional<int>(2));
  // Listing again keeps one separator, where it was.
  model.InsertSeparator(0, SeparatorGeometry{{widths.begin(), widths.end()}, 5, thumbnails});
  QCOMPARE(Keys(model).count(QStringLiteral("-=-")), 1);
  QCOMPARE(model.RowOfKey(QStringLiteral("-=-")), std::optional<int>(1));
}

void ItemViewTest::FolderSizeFillsTheSizeCell() {
  FolderListModel model;
  model.AppendRows({FolderRow("Sub"), FileRow("a.txt", 10)}, {});
  const QString sub = QStringLiteral("D:\\docs\\Sub");
  // SetFolderSize returns false and changes nothing while folder sizes are off.
  QVERIFY(!model.SetFolderSize(sub, 1234 * kKiB));  // the option is off
  QCOMPARE(Cell(model, 0, 1), QString());
  model.SetFolderSizes(true);
  const struct {
    std::uint64_t bytes;
    const char* text;
  } kSizes[] = {
      {1234 * kKiB, "    1,234 KB"},
      {1, "        1 KB"},
      {0, "        0 KB"},
      {123456789 * kKiB, "123,456,789 KB"},  // wider than the field: nothing cut
  };
  for (const auto& s : kSizes) {
    QVERIFY(model.SetFolderSize(sub, s.bytes));
    QCOMPARE(Cell(model, 0, 1), QString::fromUtf8(s.text));
  }
  // An unknown key returns false.
  QVERIFY(!model.SetFolderSize(QStringLiteral("D:\\docs\\nothing"), 1));
  model.SetFolderSizes(false);
  // Turning the option off clears only the folder's size; files keep their own sizes.
  QCOMPARE(Cell(model, 0, 1), QString());
  QCOMPARE(Cell(model, 1, 1), QStringLiteral("1 KB"));  // files keep theirs
}

void ItemViewTest::ColumnsRebuiltOnlyWhenTheLayoutChanges() {
  ItemView view;
  // The view owns the model; the pointer is only borrowed.
  FolderListModel* model = view.Model();
  const QStringList folder{"Name", "Size", "Type", "Date Modified"};
  QCOMPARE(Headers(*model), folder);
  model->Linc(Spec(QStringLiteral("x"), QStringLiteral("x")));

  // ApplyColumns returns true only when the layout changes. The view starts in the folder layout,
  // so "" changes nothing, yet the rows are cleared anyway.
  QVERIFY(!view.ApplyColumns("", {}));  // the list starts with the folder columns
  QCOMPARE(model->rowCount(), 0);       // emptied all the same
  view.SetGridLines(true);
  QVERIFY(view.ApplyColumns("M", {}));
  QVERIFY(!view.GridLines());  // a new layout starts without grid lines
  QCOMPARE(Headers(*model),
           QStringList({"Name", "Enable Search", "Type", "Total Size", "Free Space"}));
  QCOMPARE(view.DetailsView()->header()->sectionSize(3), 810 / kavo::window::kTwipsPerPixel);
  QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).isValid(), false);
  QVERIFY(view.ApplyColumns("", {}));
  QCOMPARE(Headers(*model), folder);
  QCOMPARE(view.DetailsView()->header()->sectionSize(0), 2010 / kavo::window::kTwipsPerPixel);
  view.SetGridLines(true);
  QVERIFY(!view.ApplyColumns("", {}));
  QVERIFY(view.GridLines());  // the same layout keeps them

  // Search modes take the grid-lines option from the third argument. A second search that differs
  // only in its pattern counts as the same layout.
  QVERIFY(view.ApplyColumns("S*.txt|D:\\", {}, true));
  QVERIFY(view.GridLines());  // search results with their grid-lines option
  QVERIFY(!view.ApplyColumns("S*.doc|D:\\", {}, true));

  view.SetView(kavo::window::kIconsView);
  // Applying "E" also forces the Details view back, even from Icons. "X" is rejected and leaves
  // mode "E" with its columns.
  QVERIFY(view.ApplyColumns("E", {}));
  QCOMPARE(view.View(), int(kavo::window::kDetailsView));
  QVERIFY(!view.ApplyColumns("X", {}));
  QCOMPARE(view.Mode(), std::string("E"));  // closing keeps the present columns
  QCOMPARE(Headers(*model), QStringList({"Name", "Path", "Error Description"}));
}

void ItemViewTest::SearchColumnsFollowTheDisplayOptions_data() {
  QTest::addColumn<bool>("pathFolder");
  QTest::addColumn<bool>("zipSearch");
  QTest::addColumn<QStringList>("headers");
  // The Folder column appears only when pathFolder is set, and Zipped In only when zipSearch is
  // set. Name, Path, Size, Type and Date Modified are always present.
  QTest::newRow("both") << true << true << QStringList{"Name", "Path", "Folder",       "Zipped In",
                                                       "Size", "Type", "Date Modified"};
  QTest::newRow("no zip search") << true << false << QStringList{"Name", "Path", "Folder",
                                                                 "Size", "Type", "Date Modified"};
  QTest::newRow("no path option") << false << true << QStringList{"Name", "Path", "Zipped In",
                                                                  "Size", "Type", "Date Modified"};
  QTest::newRow("neither") << false << false
                           << QStringList{"Name", "Path", "Size", "Type", "Date Modified"};
}

void ItemViewTest::SearchColumnsFollowTheDisplayOptions() {
  QFETCH(bool, pathFolder);
  QFETCH(bool, zipSearch);
  QFETCH(QStringList, headers);
  ItemView view;
  QVERIFY(view.ApplyColumns("S*.mp3|C:\\", ColumnOptions{pathFolder, zipSearch}));
  QCOMPARE(Headers(*view.Model()), headers);
  const int size = headers.indexOf(QStringLiteral("Size"));
  // Size keeps its 930 width wherever it ends up in the column order.
  QCOMPARE(view.DetailsView()->header()->sectionSize(size), 930 / kavo::window::kTwipsPerPixel);
}

void ItemViewTest::DescribesTheWidthsTheUserGave() {
  ItemView view;
  // The description is compared exactly, including the leading comma and the space before "Size".
  QCOMPARE(view.DescribeCurrentColumns(),
           std::string(",Name,201, Size,73,Type,170,Date Modified,170"));
  view.DetailsView()->header()->resizeSection(0, 200);
  // A 200-pixel Name section reads back as 300, so the description reports a figure scaled from
  // the pixel width, not the pixel width itself.
  QCOMPARE(view.DescribeCurrentColumns(),
           std::string(",Name,300, Size,73,Type,170,Date Modified,170"));
  view.ApplyColumns("S", ColumnOptions{false, true});
  QCOMPARE(view.DescribeCurrentColumns(),
           std::string(",Name,201,Path,170,Folder,100,Zipped In,100, Size,93,Type,100,"
                       "Date Modified,170"));
}

void ItemViewTest::SwitchingViewsKeepsTheSelection() {
  ItemView view;
  // The view is shown and exposed because visibility and icon-view layout are only meaningful on a
  // mapped window.
  view.resize(600, 400);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  for (const char* key : {"a", "b", "c", "d"}) view.Model()->Linc(Spec(key, key));
  QVERIFY(view.SelectKey(QStringLiteral("b"), true));
  QVERIFY(!view.SelectKey(QStringLiteral("zz"), true));
  // Row 3 is added to the selection directly through the selection model, so SelectedKeys must
  // also reflect selections that SelectKey did not make.
  view.DetailsView()->selectionModel()->select(
      view.Model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const QStringList selected{"b", "d"};
  QCOMPARE(view.SelectedKeys(), selected);

  const struct {
    int view;
    QListView::ViewMode mode;
    int iconSize;
  } kViews[] = {{kavo::window::kListView, QListView::ListMode, 16},
                {kavo::window::kThumbnailsView, QListView::IconMode, 96},
                {kavo::window::kIconsView, QListView::IconMode, 48}};
  // Each of the List, Thumbnails and Icons views uses the same icon view with its own mode and
  // icon size, hides the Details view, wraps, and still shows rows b and d selected.
  for (const auto& v : kViews) {
    view.SetView(v.view);
    QCOMPARE(view.View(), v.view);
    QCOMPARE(view.Current(), static_cast<QAbstractItemView*>(view.IconsView()));
    QVERIFY(view.IconsView()->isVisible());
    QVERIFY(!view.DetailsView()->isVisible());
    QCOMPARE(view.IconsView()->viewMode(), v.mode);
    QCOMPARE(view.IconsView()->iconSize().width(), v.iconSize);
    QVERIFY(view.IconsView()->isWrapping());
    QCOMPARE(view.SelectedKeys(), selected);
    QVERIFY(view.IconsView()->selectionModel()->isRowSelected(1, {}));
  }
  // A selection made in an icon view is the Details view's too.
  view.IconsView()->selectionModel()->select(
      view.Model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  view.SetView(kavo::window::kDetailsView);
  QVERIFY(view.DetailsView()->isVisible());
  QVERIFY(!view.IconsView()->isVisible());
  QCOMPARE(view.SelectedKeys(), QStringList({"a", "b", "d"}));
}

void ItemViewTest::GridLinesDrawCellBorders() {
  ItemView view;
  view.resize(600, 300);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  for (const char* key : {"a", "b", "c"}) {
    view.Model()->Linc(Spec(key, key, QStringLiteral(">32"), {"1 KB", "Text", "today"}));
  }
  // The grab is taken straight from the viewport, so the comparison covers only the cells' drawn
  // pixels.
  const QImage plain = view.DetailsView()->viewport()->grab().toImage();
  view.SetGridLines(true);
  const QImage grid = view.DetailsView()->viewport()->grab().toImage();
  QVERIFY(plain != grid);
  view.SetGridLines(false);
  // Turning grid lines off must restore the exact original pixels.
  QCOMPARE(view.DetailsView()->viewport()->grab().toImage(), plain);
}

void ItemViewTest::HoverSelectFollowsThePointer() {
  ItemView view;
  view.resize(600, 400);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  for (const char* key : {"a", "b", "c"}) view.Model()->Linc(Spec(key, key));
  QTreeView* details = view.DetailsView();
  // Sends a synthetic MouseMove with no buttons to the centre of the row's cell, in viewport
  // coordinates, with the matching global point.
  const auto moveTo = [&](int row) {
    const QPoint at = details->visualRect(view.Model()->index(row, 0)).center();
    QMouseEvent move(QEvent::MouseMove, at, details->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(details->viewport(), &move);
  };
  moveTo(1);
  // With hover select off, moving the pointer selects nothing. With it on, each move replaces the
  // selection rather than adding to it.
  QVERIFY(view.SelectedKeys().isEmpty());  // off: moving selects nothing
  view.SetHoverSelect(true);
  moveTo(2);
  QCOMPARE(view.SelectedKeys(), QStringList({"c"}));
  moveTo(0);
  QCOMPARE(view.SelectedKeys(), QStringList({"a"}));
}

void ItemViewTest::EnterActivatesTheCurrentItem() {
  ItemView view;
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  for (const char* key : {"a", "b"}) view.Model()->Linc(Spec(key, key));
  QSignalSpy activated(&view, &ItemView::Activated);
  // Return on the current item must emit Activated with its key in both the Details and the List
  // view.
  for (int v : {int(kavo::window::kDetailsView), int(kavo::window::kListView)}) {
    view.SetView(v);
    view.SelectKey(QStringLiteral("b"), false);
    view.Current()->setFocus();
    QTest::keyClick(view.Current(), Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    // takeFirst empties the spy, so the count is 1 again on the next view.
    QCOMPARE(activated.takeFirst().at(0).toString(), QStringLiteral("b"));
  }
}

void ItemViewTest::HundredThousandRowsInOneInsert() {
  ItemView view;
  view.SetView(kavo::window::kListView);
  constexpr int kRows = 100000;
  std::vector<PlaceRow> rows;
  rows.reserve(kRows);
  // Sizes 0 to 99,999 bytes, with key D:\docs\fN.dat for each N.
  for (int i = 0; i < kRows; ++i) rows.push_back(FileRow("f" + std::to_string(i) + ".dat", i));
  QSignalSpy inserted(view.Model(), &QAbstractItemModel::rowsInserted);
  view.Model()->Clear();
  view.Model()->AppendRows(std::move(rows), {});
  // All 100,000 rows come in one rowsInserted, and the last key maps to the last row.
  QCOMPARE(inserted.count(), 1);
  QCOMPARE(view.Model()->rowCount(), kRows);
  QCOMPARE(view.Model()->RowOfKey(QStringLiteral("D:\\docs\\f99999.dat")),
           std::optional<int>(kRows - 1));
  QCOMPARE(Cell(*view.Model(), kRows - 1, 0), QStringLiteral("f99999"));
  // Listed again as the window's first list did: still one row each.
  view.Model()->Append({FileRow("f5.dat", 5), FileRow("extra.dat", 1)});
  QCOMPARE(view.Model()->rowCount(), kRows + 1);
  QCOMPARE(Cell(*view.Model(), 5, 0), QStringLiteral("f5.dat"));
}

QTEST_MAIN(ItemViewTest)
#include "item_view_test.moc"

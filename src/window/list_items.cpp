/*
 * Builds the list's items. ItemFromRow turns a search::PlaceRow into its display text, icon key
 * and attribute tag, plus one sub-item per column after the first, chosen by the column's title.
 * ItemFromSpec takes prepared text and sets hidden from the tag. SeparatorSpec makes the dotted
 * row sized to the column widths. The remaining helpers format sizes and names and read tags back.
 */
#include "window/list_items.h"

#include <string_view>

#include "storage/file_size_text.h"
#include "window/core/drop_rules.h"

namespace kavo::window {
namespace {

constexpr std::uint64_t kKilo = 1024;
// "1,234" is padded to nine characters, giving "    1,234 KB".
constexpr qsizetype kFolderSizeDigits = 9;  // folder sizes line up in the Size column
constexpr char16_t kDot = u'\u00B7';
// A real entry's tag is '>' followed by its attributes in decimal, and TagAttributes reads them
// back from the second character on.
constexpr char kRealEntryTagMark = '>';
constexpr char kOtherEntryTag[] = "0";

QString Grouped(std::uint64_t value) {
  QString digits = QString::number(value);
  // Commas go in from the right and only at positions above 0: 1234567 gives "1,234,567", while
  // 123 gets none.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return digits;
}

QString Dots(int count) { return QString(count, QChar(kDot)); }

QString FormattedBytes(const std::optional<std::uint64_t>& bytes) {
  if (!bytes) return {};
  return QString::fromStdString(FormatFileSize(static_cast<double>(*bytes)));
}

QString ParentOf(const std::string& key) {
  const std::size_t slash = key.find_last_of('\\');
  return slash == std::string::npos ? QString() : QString::fromStdString(key.substr(0, slash));
}

// The row's value for a column, by the column's raw title.
QString CellText(std::string_view title, const search::PlaceRow& row, ItemIcons& icons) {
  // The titles are matched exactly, including the leading and trailing spaces; unknown titles give
  // empty text.
  if (title == " Size") return SizeText(row);
  if (title == "Type") return icons.TypeOf(row);
  if (title == "Date Modified") return QString::fromStdString(row.dateTime);
  if (title == "Total Size ") return FormattedBytes(row.size);
  if (title == "Free Space ") return FormattedBytes(row.freeBytes);
  if (title == "File System") return QString::fromStdString(row.fileSystem);
  if (title == "Lent to") return QString::fromStdString(row.lentTo);
  if (title == "Comment") return QString::fromStdString(row.comment);
  if (title == "Path") return ParentOf(row.key);
  return {};  // "Enable Search" and the like are filled by whoever owns them
}

bool IsRealEntry(search::RowKind kind) {
  return kind == search::RowKind::kFolder || kind == search::RowKind::kFile ||
         kind == search::RowKind::kZip;
}

QString IconKeyOf(const search::PlaceRow& row) {
  switch (row.kind) {
    case search::RowKind::kFolder:
      return QString::fromLatin1(kFolderIconKey);
    case search::RowKind::kFile:
    case search::RowKind::kZip:
      return ExtensionKey(QString::fromStdString(row.name));
    case search::RowKind::kDrive:
      return QString::fromStdString(row.key);  // "C:\": each drive its own icon
    case search::RowKind::kCollection: {
      const QString key = QString::fromStdString(row.key);  // "Archives", "Archives\HD"
      // "Archives\HD" gives "HD". "Archives" has no backslash, so -1 + 1 = 0 keeps the whole key.
      return key.mid(key.lastIndexOf(QLatin1Char('\\')) + 1);
    }
    case search::RowKind::kImage:
      break;
  }
  // Image rows fall through to the image icon key.
  return QString::fromLatin1(kImageIconKey);
}

QString TextOf(const search::PlaceRow& row, const RowContext& context) {
  const QString name = QString::fromStdString(row.name);
  const bool file = row.kind == search::RowKind::kFile || row.kind == search::RowKind::kZip;
  return file && !context.wholeNames ? NameWithoutExtension(name) : name;
}

}  // namespace

std::uint32_t TagAttributes(const QString& tag) {
  std::uint32_t value = 0;
  // Skips the first character and stops at the first non-digit: ">34" gives 34, and "0" gives 0
  // because the loop starts past it.
  for (qsizetype i = 1; i < tag.size() && tag[i].isDigit(); ++i) {
    value = value * 10 + static_cast<std::uint32_t>(tag[i].digitValue());
  }
  return value;
}

bool TagMarksHidden(const QString& tag) { return (TagAttributes(tag) & kHiddenAttribute) != 0; }

ListItem ItemFromSpec(ItemSpec spec) {
  ListItem item;
  item.hidden = TagMarksHidden(spec.tag);
  item.key = std::move(spec.key);
  item.text = std::move(spec.text);
  item.iconKey = std::move(spec.iconKey);
  item.tag = std::move(spec.tag);
  item.subItems = std::move(spec.subItems);
  return item;
}

ListItem ItemFromRow(search::PlaceRow row, const std::vector<Column>& columns,
                     const RowContext& context, ItemIcons& icons) {
  ListItem item;
  item.key = QString::fromStdString(row.key);
  item.text = TextOf(row, context);
  item.iconKey = IconKeyOf(row);
  if (IsRealEntry(row.kind)) {
    item.tag = QLatin1Char(kRealEntryTagMark) + QString::number(row.attributes);
    item.hidden = (row.attributes & kHiddenAttribute) != 0;
  } else {
    item.tag = QString::fromLatin1(kOtherEntryTag);
    // Rows that are not real entries get the tag "0", and their icon key is handed to
    // icons.Remember with the row.
    icons.Remember(item.iconKey, row);
  }
  // Column 0 is the item's own text, so there is one sub-item fewer than columns; the empty check
  // keeps size() - 1 from wrapping.
  item.subItems.reserve(columns.empty() ? 0 : static_cast<qsizetype>(columns.size() - 1));
  for (std::size_t i = 1; i < columns.size(); ++i) {
    item.subItems << CellText(columns[i].title, row, icons);
  }
  // Moved last because the steps above still read the row.
  item.row = std::move(row);
  return item;
}

ItemSpec SeparatorSpec(const SeparatorGeometry& geometry) {
  ItemSpec spec;
  spec.key = QString::fromLatin1(kSeparatorKey);
  const auto width = [&](std::size_t column) {
    return column < geometry.columnWidths.size() ? geometry.columnWidths[column] : 0;
  };
  // In Thumbnails the first column has no dots, and the tag copies this text.
  if (!geometry.thumbnails) {
    spec.text = QString(kDot) + u' ' + Dots(SeparatorDotCount(0, width(0), geometry.dotWidth)) +
                u' ' + QChar(kDot);
  }
  spec.tag = spec.text;
  // Only columns 1 to 3 get dots, however many columns there are.
  for (std::size_t column = 1; column < geometry.columnWidths.size() && column <= 3; ++column) {
    const int count = SeparatorDotCount(static_cast<int>(column), width(column), geometry.dotWidth);
    spec.subItems << u' ' + QString(kDot) + u' ' + Dots(count) + u' ' + QChar(kDot);
  }
  return spec;
}

QString KilobyteText(std::uint64_t bytes) {
  // Rounds up: 1 byte and 1024 bytes give "1 KB", 1025 gives "2 KB", and 0 gives "0 KB".
  return Grouped((bytes + kKilo - 1) / kKilo) + QStringLiteral(" KB");
}

QString FolderSizeText(std::uint64_t bytes) {
  return Grouped((bytes + kKilo - 1) / kKilo).rightJustified(kFolderSizeDigits, u' ') +
         QStringLiteral(" KB");
}

QString NameWithoutExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // ".profile" keeps its name: it has no other text to show.
  if (dot <= 0 || dot + 1 == name.size()) return name;
  return name.left(dot);
}

QString SizeText(const search::PlaceRow& row) {
  if (!row.size) return {};
  // Files and zips show kilobytes, drives and images a formatted size, and folders and collections
  // nothing.
  switch (row.kind) {
    case search::RowKind::kFile:
    case search::RowKind::kZip:
      return KilobyteText(*row.size);
    case search::RowKind::kDrive:
    case search::RowKind::kImage:
      return FormattedBytes(row.size);
    case search::RowKind::kFolder:
    case search::RowKind::kCollection:
      break;
  }
  return {};
}

bool InsideZip(const ListItem& item) {
  // Any one of three tests is enough: the icon key contains "vZ", the key contains '|', or
  // LiesInsideAFile says so.
  return item.iconKey.contains(QLatin1String("vZ")) || item.key.contains(QLatin1Char('|')) ||
         LiesInsideAFile(item.key.toStdString());
}

}  // namespace kavo::window

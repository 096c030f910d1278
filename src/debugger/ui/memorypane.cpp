/*
 * Lets the user choose a memory space, a start and a length, and shows the bytes as a hex dump.
 * The pane reads nothing itself: it emits readRequested, and whoever answers calls SetBlock() with
 * the bytes or ShowError() with a message. The two replace each other, so an error never stands
 * beside an old dump. The fields keep their contents, so the same read can be repeated later
 * through Space(), Where() and Length().
 */
#include "debugger/ui/memorypane.h"

#include "debugger/ui/hextext.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Quilor {

using namespace Qt::StringLiterals;

namespace {
constexpr int kBytesPerLine = 16;
constexpr int kMaxLength = 64 * 1024;
} // namespace

MemoryPane::MemoryPane(QWidget *parent)
    : QWidget(parent), m_space(new QComboBox(this)), m_where(new QLineEdit(this)),
      m_length(new QSpinBox(this)), m_dump(new QPlainTextEdit(this)), m_error(new QLabel(this))
{
    setObjectName(u"MemoryPane"_s);
    setWindowTitle(u"Memory"_s);
    setAccessibleName(u"Memory"_s);
    // The enum value is stored with the entry and Space() casts it back, so the order of the
    // entries is free to change.
    m_space->addItem(u"SRAM"_s, int(MemorySpace::Sram));
    m_space->addItem(u"EEPROM"_s, int(MemorySpace::Eeprom));
    m_space->addItem(u"Flash"_s, int(MemorySpace::Flash));
    m_space->setAccessibleName(u"Memory space"_s);
    m_where->setPlaceholderText(u"Address or symbol"_s);
    m_where->setAccessibleName(u"Address or symbol"_s);
    m_where->setText(u"0x100"_s);
    // The range has to come before the value: a spin box goes up to 99 by default and would cut
    // 256 down to that.
    m_length->setRange(1, kMaxLength);
    m_length->setValue(256);
    m_length->setAccessibleName(u"Bytes"_s);
    auto *show = new QPushButton(u"Show"_s, this);
    m_dump->setReadOnly(true);
    m_dump->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_dump->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_dump->setAccessibleName(u"Memory contents"_s);
    // A message that contains '<' or '&' is shown as it is, not taken for rich text.
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();

    auto *controls = new QHBoxLayout;
    controls->addWidget(m_space);
    controls->addWidget(m_where, 1);
    controls->addWidget(m_length);
    controls->addWidget(show);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(controls);
    layout->addWidget(m_error);
    layout->addWidget(m_dump, 1);

    // The button and the Enter key in the address field send the same request; changing the space
    // or the length alone sends none.
    const auto request = [this] {
        emit readRequested(Space(), Where(), Length());
    };
    connect(show, &QPushButton::clicked, this, request);
    connect(m_where, &QLineEdit::returnPressed, this, request);
}

MemorySpace MemoryPane::Space() const
{
    return MemorySpace(m_space->currentData().toInt());
}

QString MemoryPane::Where() const
{
    return m_where->text().trimmed();
}

int MemoryPane::Length() const
{
    return m_length->value();
}

// Fills in the fields without emitting readRequested. A length outside 1 to kMaxLength is brought
// to the nearest limit by the spin box.
void MemoryPane::SetRequest(MemorySpace space, const QString &where, int length)
{
    m_space->setCurrentIndex(m_space->findData(int(space)));
    m_where->setText(where);
    m_length->setValue(length);
}

QString MemoryPane::HexDump(const MemoryBlock &block)
{
    QStringList lines;
    // One width serves all lines so that the columns stay aligned. 256 bytes from 0xff80 end at
    // 0x10080 and get six digits; a block ending exactly at 0x10000 still fits in four.
    const int width = block.Address + block.Bytes.size() > 0x10000 ? 6 : 4;
    for (qsizetype start = 0; start < block.Bytes.size(); start += kBytesPerLine) {
        QString hex;
        QString chars;
        for (qsizetype i = start; i < start + kBytesPerLine; ++i) {
            // A short last line is padded with three spaces per absent byte, as wide as two digits
            // and a space, to keep the character column in place. 20 bytes from 0x100 give a full
            // line and one with 4 bytes and 12 blanks.
            if (i >= block.Bytes.size()) {
                hex += u"   "_s;
                continue;
            }
            const auto byte = std::uint8_t(block.Bytes[i]);
            hex += u"%1 "_s.arg(uint(byte), 2, 16, QChar(u'0'));
            // Printable ASCII is shown as it is and the rest as a dot: 0x41 gives "A", 0x0a gives
            // ".".
            chars += byte >= 0x20 && byte < 0x7f ? QChar(byte) : u'.';
        }
        lines.append(HexText(block.Address + std::uint32_t(start), width) + u"  "_s + hex + u' ' +
                     chars);
    }
    return lines.join(u'\n');
}

void MemoryPane::SetBlock(const MemoryBlock &block)
{
    m_error->hide();
    m_dump->setPlainText(HexDump(block));
}

void MemoryPane::ShowError(const QString &message)
{
    m_error->setText(message);
    m_error->show();
    // The old bytes go as well, so they can't be taken for the answer to the failed request.
    m_dump->clear();
}

QString MemoryPane::DumpText() const
{
    return m_dump->toPlainText();
}

} // namespace Quilor

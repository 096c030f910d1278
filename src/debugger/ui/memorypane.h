#pragma once

#include "debugger/debugstate.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace Quilor {

// The "Memory" pane: SRAM, EEPROM or flash as hex with the characters beside, from an address
// (decimal or 0x hex) or a symbol.
class MemoryPane : public QWidget
{
    Q_OBJECT

public:
    explicit MemoryPane(QWidget *parent = nullptr);

    MemorySpace Space() const;
    QString Where() const; // the address or symbol typed
    int Length() const;
    void SetRequest(MemorySpace space, const QString &where, int length);

    void SetBlock(const MemoryBlock &block);
    void ShowError(const QString &message);
    QString DumpText() const;

    // 16 bytes a line: "0x0100  48 65 6c 6c 6f 00 ...  Hello." (characters 0x20 to 0x7e
    // as they are, any other byte as '.').
    static QString HexDump(const MemoryBlock &block);

signals:
    // Show was pressed (or Enter in the address).
    void readRequested(Quilor::MemorySpace space, const QString &where, int length);

private:
    QComboBox *m_space;
    QLineEdit *m_where;
    QSpinBox *m_length;
    QPlainTextEdit *m_dump;
    QLabel *m_error;
};

} // namespace Quilor

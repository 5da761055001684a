/*
 * Fills the format edit from the settings, writes its text back when asked, and tints it, with the
 * reason in its tool tip, while TNameForm refuses the format over the list.
 */
#include "batch/CustomFormatEdit.h"

#include "names/NameForm.h"

#include <QLineEdit>
#include <QSettings>

namespace {

const char* const FormatKey = "names/customFormat";

const char* const FieldsTip =
    "Fields: %title% %artist% %album% %year% %track% %genre% %comment%; %% is a \"%\"";

} // namespace

TCustomFormatEdit::TCustomFormatEdit(QLineEdit* Edit) : FEdit(Edit), FPlain(Edit->palette()) {
    const QSettings Settings("corvane", "corvane");
    FEdit->setText(Settings.value(FormatKey, "%artist% - %title%").toString());
    FEdit->setToolTip(FieldsTip);
}

void TCustomFormatEdit::Remember(const QString& Text) {
    QSettings("corvane", "corvane").setValue(FormatKey, Text);
}

void TCustomFormatEdit::ShowRefusal(const TMediaInfoList& List) {
    const std::string Why = TNameForm::Custom(FEdit->text().toStdString()).RefusalOver(List);
    // Starts from the palette saved at construction, not the edit's present one, so that a format
    // that is accepted again loses the tint.
    QPalette Palette = FPlain;
    if (!Why.empty())
        // A pale red that keeps the text and the frame readable.
        Palette.setColor(QPalette::Base, QColor(255, 222, 222));
    FEdit->setPalette(Palette);
    const QString Tip =
        Why.empty() ? QString(FieldsTip) : "Cannot be used: " + QString::fromStdString(Why);
    // Set on both paths, so an old reason gives way to the list of fields.
    FEdit->setToolTip(Tip);
    FEdit->setAccessibleDescription(Tip);
}

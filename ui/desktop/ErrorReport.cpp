/*
 * Builds the program's two message boxes, both run with exec(), which returns only once the user
 * has answered.
 */
#include "desktop/ErrorReport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

void ShowMessage(QWidget* Parent, const QString& Message) {
    QMessageBox Box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), Message,
                    QMessageBox::Ok, Parent);
    // Messages name files, and a name such as "<b>x.mp3" is not markup.
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}

void ReportError(QWidget* Parent, const QString& Message) {
    QMessageBox Box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), Message,
                    QMessageBox::NoButton, Parent);
    Box.setObjectName("ErrorReport");
    Box.setTextFormat(Qt::PlainText);
    QPushButton* GoOn = Box.addButton(QObject::tr("Continue"), QMessageBox::AcceptRole);
    QPushButton* End = Box.addButton(QObject::tr("End Program"), QMessageBox::DestructiveRole);
    Box.setDefaultButton(GoOn);
    // Escape, or closing the box, counts as Continue, so only a press of End Program ends the
    // program.
    Box.setEscapeButton(GoOn);
    Box.exec();
    // exit() returns to the caller: the event loops end with code 1 once control is back in them.
    if (Box.clickedButton() == End)
        QCoreApplication::exit(1);
}

/*
 * Shows modal message boxes, a plain note or an error that lets the user go on or end the program;
 * both functions block until the box is closed.
 */
#include "ErrorReport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

void ShowMessage(QWidget* Parent, const QString& Message) {
    QMessageBox Box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), Message,
                    QMessageBox::Ok, Parent);
    Box.exec();
}

void ReportError(QWidget* Parent, const QString& Message) {
    QMessageBox Box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), Message,
                    QMessageBox::NoButton, Parent);
    Box.setObjectName("ErrorReport");
    QPushButton* GoOn = Box.addButton(QObject::tr("Continue"), QMessageBox::AcceptRole);
    QPushButton* End = Box.addButton(QObject::tr("End Program"), QMessageBox::DestructiveRole);
    Box.setDefaultButton(GoOn);
    // Escape counts as Continue, so ending the program takes a click on its button.
    Box.setEscapeButton(GoOn);
    Box.exec();
    if (Box.clickedButton() == End)
        QCoreApplication::exit(1);
}

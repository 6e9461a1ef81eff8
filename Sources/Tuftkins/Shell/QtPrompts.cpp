#include "Shell/QtPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::optional<std::string> QtPrompts::askCity(const std::string& current)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QGuiApplication::screens().isEmpty())
        return std::nullopt;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Tuftkins"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* message = new QLabel(QStringLiteral("Weather where you are"), &dialog);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    auto* informative = new QLabel(QStringLiteral("Type your city. The Tuftkins get the weather there from Open-Meteo "
                                                  "every 20 minutes (no account, no location permission)."),
                                   &dialog);
    informative->setWordWrap(true);
    informative->setTextFormat(Qt::PlainText);
    layout->addWidget(informative);
    auto* field = new QLineEdit(QString::fromStdString(current), &dialog);
    field->setPlaceholderText(QStringLiteral("e.g. Portland"));
    field->setFixedSize(240, 24);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* use = buttons->addButton(QStringLiteral("Use This City"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    use->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The program has no window in front of its own: bring the dialog there,
    // with the field ready for typing.
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text().toStdString();
}

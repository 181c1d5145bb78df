/*
 * Sets the page's font at construction, before it has children.
 */
#include "app/design_page.h"

#include "app/design_faces.h"

#include <QFont>

DesignPage::DesignPage(QWidget* parent) : QWidget(parent) {
    setFont(QFont(installedFamily(QString::fromLatin1(kDesignFamily)), kDesignPointSize));
}

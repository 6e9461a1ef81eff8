#pragma once
// Qt's screens with the primary first: the order every screen index of the
// program follows, for the sensed screens and the overlay's panels alike.

#include <QList>

class QScreen;

QList<QScreen*> orderedQtScreens();

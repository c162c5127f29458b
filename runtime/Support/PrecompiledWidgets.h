// Headers nearly every widget file includes; compiled once per UI library.
#pragma once
#include "Support/Precompiled.h"
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QWidget>

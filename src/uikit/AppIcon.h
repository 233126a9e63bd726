#pragma once
// The program's icon (32 x 32, 16 colours, a coloured cube puzzle), compiled in.

#include <QIcon>
#include <QPixmap>

QIcon AppIcon();
// The built-in idle-table picture (150 x 150).
QPixmap BuiltInIdlePicture();
// The built-in in-use picture, the stand-in when the in-use file cannot be read.
QPixmap BuiltInInUsePicture();

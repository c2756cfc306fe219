#pragma once

#include <QWidget>

#include "delivery/Sender.h"
#include "ui/Window.h"

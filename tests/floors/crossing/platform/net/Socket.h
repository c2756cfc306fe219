#pragma once

#include <sys/socket.h>

#include "platform/base/FixedString.h"

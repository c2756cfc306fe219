#pragma once

#include "delivery/Sender.h"
#include "platform/net/Socket.h"

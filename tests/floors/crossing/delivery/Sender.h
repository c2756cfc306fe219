#pragma once

#include <unistd.h>
#include <vector>

#include "Local.h"
#include "app/Record.h"
#include "program/Run.h"

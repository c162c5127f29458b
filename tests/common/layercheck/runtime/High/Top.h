#pragma once
#include "Low/Inner.h"

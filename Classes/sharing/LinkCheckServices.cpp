#include "LinkCheckServices.h"

// SystemChineseSansFamily where the system has no fontconfig (Windows, where "微软雅黑" is part
// of the system): Qt's font database decides.
#include "labels/LabelFont.h"

namespace korvane {

QString SystemChineseSansFamily()
{
    return {};
}

} // namespace korvane

/*
 * Empties each spline's point list when the owning object is destroyed.
 */
#include "media/ase.h"

namespace wx {

TAseFile::~TAseFile() {
    for (TAse_Spline& spline : Splines) {
        spline.Points.clear();
    }
}

} // namespace wx

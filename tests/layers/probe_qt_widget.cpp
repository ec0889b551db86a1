// Widgets are the runtime's own: above it, no Qt header is on the include path.
#include <QWidget>

// `adb devices -l`, any text: every device has a serial and a state, the serial and the model
// are one field each, and the state is one field or adb's one phrase of two, "no permissions".
#include "FuzzInput.h"

#include "bridge/DeviceList.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString output = inputText(data, size);
    static const QRegularExpression blank(QStringLiteral("[ \\t\\n]"));
    const QList<AndroidDevice> devices = parseDeviceList(output);
    require(devices.size() <= output.count(QLatin1Char('\n')) + 1, "at most one device per line");
    for (const AndroidDevice &device : devices) {
        require(!device.serial.isEmpty() && !device.state.isEmpty(), "serial and state are present");
        require(!device.serial.contains(blank) && !device.model.contains(blank), "serial and model are single fields");
        require(!device.state.contains(blank) || device.state == QLatin1String("no permissions"),
                "the state is a single field or \"no permissions\"");
        require(!device.displayName().isEmpty(), "every device has a name to show");
    }
    return 0;
}

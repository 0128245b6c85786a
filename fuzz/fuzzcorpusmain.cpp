// For builds without libFuzzer: runs a fuzz target once over every file of the corpus folders it is given.
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Exits with 0 only when at least one input ran. A missing folder, an unreadable file or an empty
// corpus gives 1, so a wrong path cannot pass for a good run.
int main(int argc, char **argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QDir dir(QString::fromLocal8Bit(argv[i]));
        if (!dir.exists()) {
            std::fprintf(stderr, "no corpus folder %s\n", argv[i]);
            return 1;
        }
        // Sorted by name so that runs go in the same order; subfolders are not entered.
        for (const QFileInfo &fi : dir.entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(fi.absoluteFilePath());
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(fi.absoluteFilePath()));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            // bytes outlives the call, so a target may wrap the data without copying it.
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                   size_t(bytes.size()));
            ++inputs;
        }
    }
    std::printf("%d inputs run\n", inputs);
    return inputs > 0 ? 0 : 1;
}

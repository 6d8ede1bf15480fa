// SPDX-License-Identifier: GPL-3.0-or-later

#include "kmzcontents.h"

#include <QFile>
#include <QXmlStreamReader>
#include <array>
#include <unzip.h>

// An archive that cannot be opened gives an empty list, and so does one with an entry that cannot
// be opened, read in full or matched with its CRC: the entries read before it are dropped too.
QVector<ZipEntry> readZip(const QString &path)
{
    QVector<ZipEntry> entries;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (zip == nullptr) {
        return entries;
    }
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        std::array<char, 512> name{};
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK) {
            entries.clear();
            break;
        }
        ZipEntry entry{QString::fromUtf8(name.data()), info.compression_method == Z_DEFLATED, {}};
        // Sized from the archive's own record of the entry, so that one call reads it whole. A
        // shorter count or a negative error code then fails the comparison below, while an empty
        // entry passes with 0 equal to 0.
        entry.data.resize(int(info.uncompressed_size));
        const int read = unzReadCurrentFile(zip, entry.data.data(), unsigned(entry.data.size()));
        // minizip compares the CRC only when the entry is closed, after all its bytes were read,
        // so the result of closing has to be known before the entry is accepted.
        const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
        if (read != entry.data.size() || !crcOk) {
            entries.clear();
            break;
        }
        entries.append(entry);
    }
    unzClose(zip);
    return entries;
}

namespace {

// Called with the reader on the start of the Placemark and returns with it on the matching end.
// The other read functions here keep the same rule, and each branch must likewise use up its child
// to the child's end: otherwise the next readNextStartElement() would stop at that end and take it
// for the parent's.
KmlPlacemark readPlacemark(QXmlStreamReader &xml)
{
    KmlPlacemark placemark;
    while (xml.readNextStartElement()) {
        const QString element = xml.name().toString();
        // Noted before the element is looked at, so children that are skipped below count in the
        // order as well.
        placemark.childOrder.append(element);
        if (element == QLatin1String("name")) {
            // readElementText() raises a reader error when it meets a child element, so markup
            // inside the name makes parseKml() report the document as not parsed.
            placemark.name = xml.readElementText();
        } else if (element == QLatin1String("description")) {
            placemark.description = xml.readElementText();
        } else if (element == QLatin1String("styleUrl")) {
            placemark.styleUrl = xml.readElementText();
        } else if (element == QLatin1String("TimeStamp")) {
            while (xml.readNextStartElement()) {
                placemark.when = xml.readElementText();
            }
        } else if (element == QLatin1String("ExtendedData")) {
            while (xml.readNextStartElement()) {
                // Values come in two shapes. In SchemaData the named element holds the text
                // itself; otherwise the named element wraps a child that holds it. A field named
                // "a" with the text 5 ends up as "a" with 5 in `data` either way.
                if (xml.name() == QLatin1String("SchemaData")) {
                    placemark.schemaUrls.append(
                        xml.attributes().value(QLatin1String("schemaUrl")).toString());
                    while (xml.readNextStartElement()) {
                        // Taken before the text is read, since readElementText() moves the reader
                        // to the end tag, where there are no attributes.
                        const QString name =
                            xml.attributes().value(QLatin1String("name")).toString();
                        placemark.data.insert(name, xml.readElementText());
                    }
                    // The inner loop has already reached the end of SchemaData; the code below
                    // would go on reading from there as if a named element had just begun.
                    continue;
                }
                const QString name = xml.attributes().value(QLatin1String("name")).toString();
                while (xml.readNextStartElement()) {
                    placemark.data.insert(name, xml.readElementText());
                }
            }
        } else if (element == QLatin1String("Point")) {
            while (xml.readNextStartElement()) {
                placemark.coordinates = xml.readElementText();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return placemark;
}

// `parent` is the name of the folder around the style, empty for a style directly in the Document.
// The colours, icons and balloon texts are stored under the style's id, so they can be looked up
// from a styleUrl without its leading "#".
void readStyle(QXmlStreamReader &xml, KmlDocument &document, const QString &parent)
{
    const QString id = xml.attributes().value(QLatin1String("id")).toString();
    document.styleIds.append(id);
    document.styleParents.insert(id, parent);
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("BalloonStyle")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("text")) {
                    document.styleBalloons.insert(id, xml.readElementText());
                } else {
                    xml.skipCurrentElement();
                }
            }
            // The reader is at the end of BalloonStyle here. Without this jump the test for
            // IconStyle below would call skipCurrentElement(), which from an end tag runs on to
            // the end of the Style and loses the children in between. The jump after LabelStyle is
            // there for the same reason.
            continue;
        }
        if (xml.name() == QLatin1String("LabelStyle")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("color")) {
                    document.styleLabelColors.insert(id, xml.readElementText());
                } else {
                    xml.skipCurrentElement();
                }
            }
            continue;
        }
        if (xml.name() != QLatin1String("IconStyle")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("color")) {
                document.styleIconColors.insert(id, xml.readElementText());
            } else if (xml.name() == QLatin1String("Icon")) {
                while (xml.readNextStartElement()) {
                    document.styleIcons.insert(id, xml.readElementText());
                }
            } else {
                xml.skipCurrentElement();
            }
        }
    }
}

// Each overlay adds one parent, but an icon or a size only if it has one, so equal indexes in the
// three lists belong together only when every overlay has exactly one of each.
void readOverlay(QXmlStreamReader &xml, KmlDocument &document, const QString &parent)
{
    document.overlayParents.append(parent);
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Icon")) {
            while (xml.readNextStartElement()) {
                document.overlayIcons.append(xml.readElementText());
            }
        } else if (xml.name() == QLatin1String("size")) {
            const QXmlStreamAttributes size = xml.attributes();
            // An x of 200 in pixels and a y of 0 in fraction become "200 0 pixels fraction". A
            // missing attribute leaves an empty piece between its spaces.
            document.overlaySizes.append(QStringList{size.value(QLatin1String("x")).toString(),
                                                     size.value(QLatin1String("y")).toString(),
                                                     size.value(QLatin1String("xunits")).toString(),
                                                     size.value(QLatin1String("yunits")).toString()}
                                             .join(QLatin1Char(' ')));
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
}

void readSchema(QXmlStreamReader &xml, KmlDocument &document)
{
    document.schemaIds.append(xml.attributes().value(QLatin1String("id")).toString());
    document.schemaNames.append(xml.attributes().value(QLatin1String("name")).toString());
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("SimpleField")) {
            const QXmlStreamAttributes field = xml.attributes();
            document.schemaFields.append(field.value(QLatin1String("name")).toString() +
                                         QLatin1Char(' ') +
                                         field.value(QLatin1String("type")).toString());
        }
        // Needed for a SimpleField too: only its attributes were read, so the reader is still on
        // its start.
        xml.skipCurrentElement();
    }
}

// The track's lines and lone fixes, alone or in a MultiGeometry.
void readTrackGeometry(QXmlStreamReader &xml, KmlDocument &document)
{
    // Any element not named here is entered by recursion, so coordinates are found at whatever
    // depth they lie and are added in document order. An element with nothing but text adds
    // nothing and returns at its end.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("coordinates")) {
            document.trackParts.append(xml.readElementText());
        } else if (xml.name() == QLatin1String("tessellate")) {
            xml.skipCurrentElement();
        } else {
            readTrackGeometry(xml, document);
        }
    }
}

void readTrackPlacemark(QXmlStreamReader &xml, KmlDocument &document)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("styleUrl")) {
            // Added once per styleUrl, whereas trackParts grows by one per coordinates element: a
            // placemark with two lines and a lone fix in a MultiGeometry gives one style and three
            // parts.
            document.trackStyles.append(xml.readElementText());
        } else if (xml.name() == QLatin1String("MultiGeometry") ||
                   xml.name() == QLatin1String("LineString") ||
                   xml.name() == QLatin1String("Point")) {
            readTrackGeometry(xml, document);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// What happens to a child depends on the folder name read so far, so the name has to come first: a
// Placemark before it is skipped, and a Style or ScreenOverlay before it is recorded with an empty
// parent. A nested folder goes through its own call with its own name, and does not inherit this
// one.
void readFolder(QXmlStreamReader &xml, KmlDocument &document)
{
    QString folderName;
    QStringList childOrder;
    while (xml.readNextStartElement()) {
        childOrder.append(xml.name().toString());
        if (xml.name() == QLatin1String("ScreenOverlay")) {
            readOverlay(xml, document, folderName);
        } else if (xml.name() == QLatin1String("Style")) {
            readStyle(xml, document, folderName);
        } else if (xml.name() == QLatin1String("Schema")) {
            readSchema(xml, document);
        } else if (xml.name() == QLatin1String("name")) {
            folderName = xml.readElementText();
            document.folderNames.append(folderName);
        } else if (xml.name() == QLatin1String("Placemark") &&
                   folderName == QLatin1String("Readings")) {
            document.readings.append(readPlacemark(xml));
        } else if (xml.name() == QLatin1String("Placemark") &&
                   (folderName == QLatin1String("Summary") ||
                    folderName.startsWith(QLatin1String("At or above ")))) {
            // Folders with the same name share one list. The full name is the key, so "At or above
            // 10" and "At or above 20" stay apart.
            document.summaryFolders[folderName].append(readPlacemark(xml));
        } else if (xml.name() == QLatin1String("Placemark") &&
                   folderName == QLatin1String("GPS track")) {
            readTrackPlacemark(xml, document);
        } else if (xml.name() == QLatin1String("Folder")) {
            readFolder(xml, document);
        } else {
            xml.skipCurrentElement();
        }
    }
    // Stored after the loop, when all children have been seen; a later folder of this name
    // replaces the order of an earlier one.
    if (folderName == QLatin1String("Readings")) {
        document.readingsChildOrder = childOrder;
    }
}

} // namespace

KmlDocument parseKml(const QByteArray &kml)
{
    KmlDocument document;
    QXmlStreamReader xml(kml);
    // The order of these tests matters, as each readNextStartElement() moves the reader: the first
    // onto the root, the second onto the root's first child, which must be the Document.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("kml") ||
        xml.namespaceUri() != QLatin1String("http://www.opengis.net/kml/2.2") ||
        !xml.readNextStartElement() || xml.name() != QLatin1String("Document")) {
        document.error = QStringLiteral("no kml/Document root");
        return document;
    }
    while (xml.readNextStartElement()) {
        const QString element = xml.name().toString();
        document.documentChildOrder.append(element);
        if (element == QLatin1String("name")) {
            document.name = xml.readElementText();
        } else if (element == QLatin1String("Snippet")) {
            document.snippet = xml.readElementText();
        } else if (element == QLatin1String("description")) {
            document.description = xml.readElementText();
        } else if (element == QLatin1String("Style")) {
            readStyle(xml, document, QString());
        } else if (element == QLatin1String("Folder") || element == QLatin1String("Document")) {
            readFolder(xml, document);
        } else if (element == QLatin1String("ScreenOverlay")) {
            readOverlay(xml, document, QString());
        } else if (element == QLatin1String("Schema")) {
            readSchema(xml, document);
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loop above stops at the end of the Document. Reading on brings out errors behind it,
    // such as a root that is never closed. After an error atEnd() is true, so this ends for broken
    // input as well.
    while (!xml.atEnd()) {
        xml.readNext();
    }
    // An error from any of the read functions stays set in the reader and shows up here. The
    // document then still holds what was gathered before it, so `parsed` has to be checked first.
    document.parsed = !xml.hasError();
    if (xml.hasError()) {
        document.error = xml.errorString();
    }
    return document;
}

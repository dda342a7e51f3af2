#!/usr/bin/env python3
"""Checks a SCORM package as a learning platform reads it:

    check_package.py ZIP 1.2|2004

the manifest at the root is well-formed XML with the elements and attributes
its version requires (one organization, one item pointing at one SCO resource
with a launch file), every file of the zip is listed in the resource, and every
listed file is in the zip. Prints what is wrong and exits 1, or exits 0.
"""
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {
    "1.2": {"cp": "http://www.imsproject.org/xsd/imscp_rootv1p1p2",
            "adlcp": "http://www.adlnet.org/xsd/adlcp_rootv1p2"},
    "2004": {"cp": "http://www.imsglobal.org/xsd/imscp_v1p1",
             "adlcp": "http://www.adlnet.org/xsd/adlcp_v1p3"},
}
SCHEMA_VERSION = {"1.2": "1.2", "2004": "2004 4th Edition"}
SCORM_TYPE = {"1.2": "scormtype", "2004": "scormType"}


def check(path, version):
    problems = []
    ns = NS[version]
    with zipfile.ZipFile(path) as z:
        names = [n for n in z.namelist() if not n.endswith("/")]
        if "imsmanifest.xml" not in names:
            return ["no imsmanifest.xml at the root"]
        try:
            root = ET.fromstring(z.read("imsmanifest.xml"))
        except ET.ParseError as e:
            return [f"the manifest is not well-formed: {e}"]
    q = lambda tag: "{%s}%s" % (ns["cp"], tag)
    if root.tag != q("manifest"):
        problems.append(f"the root element is {root.tag}, not manifest of {ns['cp']}")
    if not root.get("identifier"):
        problems.append("the manifest has no identifier")
    sv = root.find(f"{q('metadata')}/{q('schemaversion')}")
    schema = root.find(f"{q('metadata')}/{q('schema')}")
    if schema is None or schema.text != "ADL SCORM":
        problems.append("metadata/schema is not ADL SCORM")
    if sv is None or sv.text != SCHEMA_VERSION[version]:
        problems.append(f"metadata/schemaversion is not {SCHEMA_VERSION[version]}")
    orgs = root.find(q("organizations"))
    org_list = orgs.findall(q("organization")) if orgs is not None else []
    if len(org_list) != 1:
        problems.append(f"{len(org_list)} organizations, not one")
    elif orgs.get("default") != org_list[0].get("identifier"):
        problems.append("the default organization is not the one there is")
    items = org_list[0].findall(q("item")) if org_list else []
    if len(items) != 1 or not items[0].get("identifier") or not items[0].get("identifierref"):
        problems.append("not exactly one item with identifier and identifierref")
    for node in org_list + items:
        if node.find(q("title")) is None or not (node.find(q("title")).text or "").strip():
            problems.append(f"{node.get('identifier')} has no title")
    if version == "1.2" and items:
        m = items[0].find("{%s}masteryscore" % ns["adlcp"])
        if m is None or not (m.text or "").strip().isdigit() or not 0 <= int(m.text) <= 100:
            problems.append("the item has no masteryscore of 0 to 100")
    resources = root.findall(f"{q('resources')}/{q('resource')}")
    if len(resources) != 1:
        return problems + [f"{len(resources)} resources, not one"]
    res = resources[0]
    if items and res.get("identifier") != items[0].get("identifierref"):
        problems.append("the item does not point at the resource")
    if res.get("type") != "webcontent":
        problems.append("the resource is not webcontent")
    if res.get("{%s}%s" % (ns["adlcp"], SCORM_TYPE[version])) != "sco":
        problems.append(f"the resource lacks adlcp:{SCORM_TYPE[version]}=\"sco\"")
    href = res.get("href")
    listed = [f.get("href") for f in res.findall(q("file"))]
    if not href or href not in names:
        problems.append(f"the launch file {href} is not in the package")
    if href not in listed:
        problems.append("the launch file is not listed among the files")
    for n in names:
        if n != "imsmanifest.xml" and n not in listed:
            problems.append(f"{n} is in the zip but not listed")
    for f in listed:
        if f not in names:
            problems.append(f"{f} is listed but not in the zip")
    return problems


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in NS:
        sys.exit("usage: check_package.py ZIP 1.2|2004")
    found = check(sys.argv[1], sys.argv[2])
    for p in found:
        print(f"{sys.argv[1]}: {p}")
    sys.exit(1 if found else 0)

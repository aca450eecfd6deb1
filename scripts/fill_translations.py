#!/usr/bin/python3
"""Puts the translations of a glossary into a Qt .ts file and reports the
messages still untranslated.  The glossary wins: a text it translates gets
its translation, also where the .ts had another; texts it does not name keep
what the .ts has (for instance from Qt Linguist).

Glossary: UTF-8, one text a line, tab-separated, '#' starts a comment line:
    source<TAB>translation                 for that text in every context
    context<TAB>source<TAB>translation     for that text in one context only
A tab, a new line or a backslash inside a text is written \\t, \\n, \\\\.

  fill_translations.py TS GLOSSARY --fill     fill the .ts in place
  fill_translations.py TS GLOSSARY --report   list what is untranslated;
                                              exit status 1 if anything is
"""
import sys
import xml.etree.ElementTree as ET


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == '\\' and i + 1 < len(text):
            n = text[i + 1]
            out.append({'t': '\t', 'n': '\n', '\\': '\\'}.get(n, '\\' + n))
            i += 2
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def escape(text):
    return text.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')


def read_glossary(path):
    general, specific = {}, {}
    try:
        lines = open(path, encoding='utf-8').read().splitlines()
    except FileNotFoundError:
        return general, specific
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith('#'):
            continue
        parts = line.split('\t')
        if len(parts) == 2:
            general[unescape(parts[0])] = unescape(parts[1])
        elif len(parts) == 3:
            specific[(parts[0], unescape(parts[1]))] = unescape(parts[2])
        else:
            sys.exit(f'{path}:{number}: expected 2 or 3 tab-separated fields')
    return general, specific


def messages(root):
    for context in root.iter('context'):
        name = context.findtext('name') or ''
        for message in context.iter('message'):
            yield name, message


def untranslated(message):
    translation = message.find('translation')
    return translation is None or translation.get('type') == 'unfinished' or not (translation.text or '')


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ('--fill', '--report'):
        sys.exit(__doc__)
    ts, glossary, mode = sys.argv[1:]
    general, specific = read_glossary(glossary)
    tree = ET.parse(ts)
    root = tree.getroot()
    if mode == '--fill':
        filled = 0
        for context, message in messages(root):
            if message.get('numerus') == 'yes':
                continue
            source = message.findtext('source') or ''
            text = specific.get((context, source), general.get(source))
            if text is None:
                continue
            translation = message.find('translation')
            if translation is None:
                translation = ET.SubElement(message, 'translation')
            if translation.text == text and translation.get('type') is None:
                continue
            translation.text = text
            translation.attrib.pop('type', None)
            filled += 1
        tree.write(ts, encoding='utf-8', xml_declaration=True)
        print(f'{filled} translation(s) set from {glossary}')
        return 0
    missing = [(c, m.findtext('source') or '') for c, m in messages(root) if untranslated(m)]
    if not missing:
        print(f'{ts}: every text is translated')
        return 0
    print(f'{ts}: {len(missing)} text(s) untranslated; add to {glossary} (source<TAB>translation):')
    for context, source in missing:
        print(f'  [{context}]\t{escape(source)}')
    return 1


if __name__ == '__main__':
    sys.exit(main())

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>FiveSchedulesPage</name>
    <message>
        <source>Column of chart 1</source>
        <translation>Столбец графика 1</translation>
    </message>
    <message>
        <source>Column of chart 2</source>
        <translation>Столбец графика 2</translation>
    </message>
    <message>
        <source>Column of chart 3</source>
        <translation>Столбец графика 3</translation>
    </message>
    <message>
        <source>Column of chart 4</source>
        <translation>Столбец графика 4</translation>
    </message>
    <message>
        <source>Column of chart 5</source>
        <translation>Столбец графика 5</translation>
    </message>
    <message>
        <source>Smoothing</source>
        <translation>Сглаживание</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>LSM</source>
        <translation>МНК</translation>
    </message>
    <message>
        <source>Spline</source>
        <translation>Сплайн</translation>
    </message>
    <message>
        <source>Construct</source>
        <translation>Построить</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Прерв.</translation>
    </message>
    <message>
        <source>LSM degree</source>
        <translation>Степень МНК</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>Animate</source>
        <translation>Анимация</translation>
    </message>
    <message>
        <source>50 ms/p</source>
        <translation>50 мс/т</translation>
    </message>
    <message>
        <source>Fat lines</source>
        <translation>Толстые линии</translation>
    </message>
    <message>
        <source>T= 0 s.</source>
        <translation>T= 0 с.</translation>
    </message>
</context>
<context>
    <name>PhasePage</name>
    <message>
        <source>Smoothing</source>
        <translation>Сглаживание</translation>
    </message>
    <message>
        <source>LSM</source>
        <translation>МНК</translation>
    </message>
    <message>
        <source>Spline</source>
        <translation>Сплайн</translation>
    </message>
    <message>
        <source>Construct</source>
        <translation>Построить</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Прерв.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>LSM degree</source>
        <translation>Степень МНК</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>Animate:</source>
        <translation>Анимация:</translation>
    </message>
    <message>
        <source>50 ms/p</source>
        <translation>50 мс/т</translation>
    </message>
    <message>
        <source>T= 0 s.</source>
        <translation>T= 0 с.</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Свойства</translation>
    </message>
    <message>
        <source>Fat portait</source>
        <translation>Толстый портрет</translation>
    </message>
    <message>
        <source>Fat red schedule</source>
        <translation>Толстый красный</translation>
    </message>
    <message>
        <source>Fat blue schedule</source>
        <translation>Толстый синий</translation>
    </message>
</context>
<context>
    <name>PseudoPhasePage</name>
    <message>
        <source>X - </source>
        <translation>X - </translation>
    </message>
    <message>
        <source>Y - </source>
        <translation>Y - </translation>
    </message>
    <message>
        <source>Smoothing</source>
        <translation>Сглаживание</translation>
    </message>
    <message>
        <source>LSM</source>
        <translation>МНК</translation>
    </message>
    <message>
        <source>Spline</source>
        <translation>Сплайн</translation>
    </message>
    <message>
        <source>Construct</source>
        <translation>Построить</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Прерв.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>LSM degree</source>
        <translation>Степень МНК</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>Animate</source>
        <translation>Анимация</translation>
    </message>
    <message>
        <source>50 ms/p</source>
        <translation>50 мс/т</translation>
    </message>
    <message>
        <source>T= 0 s.</source>
        <translation>T= 0 с.</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Свойства</translation>
    </message>
    <message>
        <source>Fat portait</source>
        <translation>Толстый портрет</translation>
    </message>
    <message>
        <source>Fat red schedule</source>
        <translation>Толстый красный</translation>
    </message>
    <message>
        <source>Fat blue schedule</source>
        <translation>Толстый синий</translation>
    </message>
</context>
<context>
    <name>SchedulePage</name>
    <message>
        <source>Smoothing</source>
        <translation>Сглаживание</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>LSM</source>
        <translation>МНК</translation>
    </message>
    <message>
        <source>Spline</source>
        <translation>Спл.</translation>
    </message>
    <message>
        <source>Construct</source>
        <translation>Построить</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очист.</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Прерв.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Derivative</source>
        <translation>Произв.</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>LSM degree</source>
        <translation>Степень МНК</translation>
    </message>
    <message>
        <source>Animate:</source>
        <translation>Аним.:</translation>
    </message>
    <message>
        <source>50 ms/p</source>
        <translation>50 мс/т</translation>
    </message>
    <message>
        <source>Schedule info</source>
        <translation>Сведения о графике</translation>
    </message>
    <message>
        <source>Fat schedules</source>
        <translation>Толстые графики</translation>
    </message>
    <message>
        <source>t</source>
        <translation>t</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>VELMORA</source>
        <translation>VELMORA</translation>
    </message>
    <message>
        <source>Velmora Flight Lab</source>
        <translation>Лаб. полётов Velmora</translation>
    </message>
    <message>
        <source>Design: T. Marvek</source>
        <translation>Проектирование: Т. Марвек</translation>
    </message>
    <message>
        <source>Numerics: O. Lindqvar</source>
        <translation>Вычисления: О. Линдквар</translation>
    </message>
    <message>
        <source>Charts: R. Essenby</source>
        <translation>Графики: Р. Эссенби</translation>
    </message>
    <message>
        <source>Testing: K. Aldoro</source>
        <translation>Тестирование: К. Алдоро</translation>
    </message>
    <message>
        <source>Version 0.1</source>
        <translation>Версия 0.1</translation>
    </message>
    <message>
        <source>© 2025 Velmora team</source>
        <translation>© 2025 команда Velmora</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Demonstration</source>
        <translation>Демонстрация</translation>
    </message>
    <message>
        <source>Demonstration mode</source>
        <translation>Режим демонстрации</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Режим</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Сглаж.</translation>
    </message>
    <message>
        <source>Process</source>
        <translation>Обработка</translation>
    </message>
    <message>
        <source>5 schedules</source>
        <translation>5 графиков</translation>
    </message>
    <message>
        <source>Phase portait</source>
        <translation>Фазовый портрет</translation>
    </message>
    <message>
        <source>Pseudo-phase portait</source>
        <translation>Псевдофаз. портрет</translation>
    </message>
    <message>
        <source>Smoothing</source>
        <translation>Сглаживание</translation>
    </message>
    <message>
        <source>LSM</source>
        <translation>МНК</translation>
    </message>
    <message>
        <source>Spline</source>
        <translation>Сплайн</translation>
    </message>
    <message>
        <source>X1</source>
        <translation>X1</translation>
    </message>
    <message>
        <source>X2</source>
        <translation>X2</translation>
    </message>
    <message>
        <source>X3</source>
        <translation>X3</translation>
    </message>
    <message>
        <source>X4</source>
        <translation>X4</translation>
    </message>
    <message>
        <source>X5</source>
        <translation>X5</translation>
    </message>
    <message>
        <source>X6</source>
        <translation>X6</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Managment window</source>
        <translation>Окно управления</translation>
    </message>
    <message>
        <source>VELMORA</source>
        <translation>VELMORA</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>График</translation>
    </message>
    <message>
        <source>Phase portait</source>
        <translation>Фазовый портрет</translation>
    </message>
    <message>
        <source>Pseudo-phase portait</source>
        <translation>Псевдофаз. портрет</translation>
    </message>
    <message>
        <source>5 schedules</source>
        <translation>5 графиков</translation>
    </message>
    <message>
        <source>Open data base</source>
        <translation>Открыть базу данных</translation>
    </message>
    <message>
        <source>Data base</source>
        <translation>База данных</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>Options</source>
        <translation>Настройки</translation>
    </message>
</context>
<context>
    <name>TForm5</name>
    <message>
        <source>Management window</source>
        <translation>Окно управления</translation>
    </message>
    <message>
        <source>Demonstration</source>
        <translation>Демонстрация</translation>
    </message>
    <message>
        <source>Worker</source>
        <translation>Работа</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
</context>
<context>
    <name>velmora::Application</name>
    <message>
        <source>Out of memory</source>
        <translation>Недостаточно памяти</translation>
    </message>
</context>
<context>
    <name>velmora::ChartReadout</name>
    <message>
        <source>t = %1 s</source>
        <translation>t = %1 с</translation>
    </message>
    <message>
        <source> (t = %1 s)</source>
        <translation> (t = %1 с)</translation>
    </message>
</context>
<context>
    <name>velmora::ChartView</name>
    <message>
        <source>The picture could not be written.</source>
        <translation>Не удалось записать рисунок.</translation>
    </message>
</context>
<context>
    <name>velmora::FiveSchedulesPage</name>
    <message>
        <source>There is no number in column!</source>
        <translation>В столбце нет ни одного числа!</translation>
    </message>
    <message>
        <source>T= %1 s.</source>
        <translation>T= %1 с.</translation>
    </message>
    <message>
        <source>T= 0 s.</source>
        <translation>T= 0 с.</translation>
    </message>
    <message>
        <source>%1 ms/p</source>
        <translation>%1 мс/т</translation>
    </message>
</context>
<context>
    <name>velmora::Messages</name>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>&apos;%1&apos; — недопустимое число с плавающей точкой</translation>
    </message>
    <message>
        <source>The degree of least squares must be 1 to %1; %2 was given.</source>
        <translation>Степень МНК должна быть от 1 до %1; задана %2.</translation>
    </message>
    <message>
        <source>Least squares of degree %1 needs at least %2 values; the column has %3.</source>
        <translation>МНК степени %1 требует не менее %2 значений; в столбце их %3.</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. It is a folder</source>
        <translation>Не удаётся открыть файл &quot;%1&quot;. Это папка</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. It is not a regular file</source>
        <translation>Не удаётся открыть файл &quot;%1&quot;. Это не обычный файл</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Не удаётся открыть файл &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Не удаётся прочитать файл &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; is too large to open as a table (more than %2 MB)</source>
        <translation>Файл &quot;%1&quot; слишком велик, чтобы открыть его как таблицу (больше %2 МБ)</translation>
    </message>
    <message>
        <source>Cannot save the project to %1: %2</source>
        <translation>Не удаётся сохранить проект в %1: %2</translation>
    </message>
    <message>
        <source>%1: unknown kind of data base</source>
        <translation>%1: неизвестный вид базы данных</translation>
    </message>
    <message>
        <source>%1 is not a text file</source>
        <translation>%1 не является текстовым файлом</translation>
    </message>
    <message>
        <source>%1: the file is empty, it holds no project</source>
        <translation>%1: файл пуст, в нём нет проекта</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1, строка %2: %3</translation>
    </message>
    <message>
        <source>&apos;&apos;%1&apos;&apos; is not a valid integer value</source>
        <translation>&apos;&apos;%1&apos;&apos; — недопустимое целое число</translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <translation>Индекс списка вне границ (%1)</translation>
    </message>
    <message>
        <source>the column count %1 is more than %2</source>
        <translation>число столбцов %1 больше %2</translation>
    </message>
    <message>
        <source>the row count %1 is more than %2</source>
        <translation>число строк %1 больше %2</translation>
    </message>
    <message>
        <source>the column count %1 is negative</source>
        <translation>число столбцов %1 отрицательно</translation>
    </message>
    <message>
        <source>the row count %1 is negative</source>
        <translation>число строк %1 отрицательно</translation>
    </message>
    <message>
        <source>more than %1 columns</source>
        <translation>больше %1 столбцов</translation>
    </message>
    <message>
        <source>more than %1 rows</source>
        <translation>больше %1 строк</translation>
    </message>
    <message>
        <source>the line is missing; a project file has at least %1 lines, this one has %2</source>
        <translation>строки нет: в файле проекта не менее %1 строк, а в этом %2</translation>
    </message>
    <message>
        <source>column %1 does not exist (the table has %2 column)</source>
        <translation>столбца %1 нет (столбцов в таблице: %2)</translation>
    </message>
    <message>
        <source>column %1 does not exist (the table has %2 columns)</source>
        <translation>столбца %1 нет (столбцов в таблице: %2)</translation>
    </message>
    <message>
        <source>the file holds binary data (a NUL byte), it is not a project file</source>
        <translation>в файле двоичные данные (байт NUL), это не файл проекта</translation>
    </message>
    <message>
        <source>%1 cannot be opened</source>
        <translation>Не удаётся открыть %1</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>Не удаётся открыть %1: %2</translation>
    </message>
    <message>
        <source>%1 is not an Excel workbook</source>
        <translation>%1 не является книгой Excel</translation>
    </message>
    <message>
        <source>%1 is not an Excel workbook: %2</source>
        <translation>%1 не является книгой Excel: %2</translation>
    </message>
    <message>
        <source>%1 is not a readable Excel workbook: %2</source>
        <translation>Книгу Excel %1 не удаётся прочитать: %2</translation>
    </message>
    <message>
        <source>%1 is password-protected and cannot be read</source>
        <translation>%1 защищена паролем, её не прочитать</translation>
    </message>
    <message>
        <source>%1 holds no worksheet</source>
        <translation>В %1 нет ни одного листа</translation>
    </message>
    <message>
        <source>the archive holds no workbook part</source>
        <translation>в архиве нет части книги</translation>
    </message>
    <message>
        <source>its ZIP archive is damaged (%1)</source>
        <translation>её ZIP-архив повреждён (%1)</translation>
    </message>
    <message>
        <source>its compound file&apos;s sector chains are damaged</source>
        <translation>повреждены цепочки секторов её составного файла</translation>
    </message>
    <message>
        <source>the workbook lacks its part %1</source>
        <translation>в книге нет части %1</translation>
    </message>
    <message>
        <source>the part %1 cannot be read (%2)</source>
        <translation>часть %1 не удаётся прочитать (%2)</translation>
    </message>
    <message>
        <source>the part %1 cannot be opened (%2)</source>
        <translation>часть %1 не удаётся открыть (%2)</translation>
    </message>
    <message>
        <source>the part %1 is damaged (%2)</source>
        <translation>часть %1 повреждена (%2)</translation>
    </message>
    <message>
        <source>the part %1 holds more than its declared size</source>
        <translation>часть %1 больше объявленного размера</translation>
    </message>
    <message>
        <source>the part %1 inflates to more than a sound workbook holds (%2 bytes from %3); the file is refused</source>
        <translation>часть %1 распаковывается в больший объём, чем бывает в исправной книге (%2 байт из %3); файл отклонён</translation>
    </message>
    <message>
        <source>the part %1 carries a document type declaration, which a workbook never has</source>
        <translation>часть %1 содержит объявление типа документа, которого в книге не бывает</translation>
    </message>
    <message>
        <source>the part %1 is not well-formed XML (line %2: %3)</source>
        <translation>часть %1 — неправильно построенный XML (строка %2: %3)</translation>
    </message>
    <message>
        <source>the sheet has a row numbered &apos;%1&apos;</source>
        <translation>на листе есть строка с номером &apos;%1&apos;</translation>
    </message>
    <message>
        <source>row %1 lies outside the largest sheet (1048576 rows)</source>
        <translation>строка %1 лежит за пределами самого большого листа (1048576 строк)</translation>
    </message>
    <message>
        <source>the sheet has a cell named &apos;%1&apos;</source>
        <translation>на листе есть ячейка с именем &apos;%1&apos;</translation>
    </message>
    <message>
        <source>cell %1 lies outside the largest sheet (XFD1048576)</source>
        <translation>ячейка %1 лежит за пределами самого большого листа (XFD1048576)</translation>
    </message>
    <message>
        <source>cell %1 has a malformed shared string index &apos;%2&apos;</source>
        <translation>у ячейки %1 неверный индекс общей строки &apos;%2&apos;</translation>
    </message>
    <message>
        <source>cell %1 refers to shared string %2, which the workbook lacks</source>
        <translation>ячейка %1 ссылается на общую строку %2, которой в книге нет</translation>
    </message>
    <message>
        <source>cell %1 has a malformed boolean &apos;%2&apos;</source>
        <translation>у ячейки %1 неверное логическое значение &apos;%2&apos;</translation>
    </message>
    <message>
        <source>cell %1 has a malformed date &apos;%2&apos;</source>
        <translation>у ячейки %1 неверная дата &apos;%2&apos;</translation>
    </message>
    <message>
        <source>cell %1 has a malformed number &apos;%2&apos;</source>
        <translation>у ячейки %1 неверное число &apos;%2&apos;</translation>
    </message>
    <message>
        <source>a table column holds more than 4 GB of text</source>
        <translation>в столбце таблицы больше 4 ГБ текста</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 is too large to open as a table (more than 4 GB of text)</source>
        <translation>Файл %1 слишком велик, чтобы открыть его как таблицу (больше 4 ГБ текста)</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>это папка</translation>
    </message>
    <message>
        <source>its compound file structure is damaged</source>
        <translation>повреждена структура её составного файла</translation>
    </message>
    <message>
        <source>it holds no workbook stream</source>
        <translation>в ней нет потока книги</translation>
    </message>
    <message>
        <source>its workbook stream is damaged</source>
        <translation>повреждён её поток книги</translation>
    </message>
    <message>
        <source>a cell lies beyond the 256 columns of an .xls sheet</source>
        <translation>ячейка лежит за пределами 256 столбцов листа .xls</translation>
    </message>
    <message>
        <source>cell %1 is out of order in the sheet (it comes after %2)</source>
        <translation>ячейка %1 стоит на листе не по порядку (она идёт после %2)</translation>
    </message>
    <message>
        <source>the sheet has too many empty cells above its values to be loaded (at cell %1)</source>
        <translation>над значениями листа слишком много пустых ячеек, его не загрузить (у ячейки %1)</translation>
    </message>
    <message>
        <source>Multi-disk zip archives not supported</source>
        <translation>многотомные ZIP-архивы не поддерживаются</translation>
    </message>
    <message>
        <source>Seek error: %1</source>
        <translation>ошибка позиционирования: %1</translation>
    </message>
    <message>
        <source>Read error: %1</source>
        <translation>ошибка чтения: %1</translation>
    </message>
    <message>
        <source>CRC error</source>
        <translation>не совпадает контрольная сумма (CRC)</translation>
    </message>
    <message>
        <source>No such file</source>
        <translation>нет такого файла</translation>
    </message>
    <message>
        <source>Can&apos;t open file: %1</source>
        <translation>не удаётся открыть файл: %1</translation>
    </message>
    <message>
        <source>Malloc failure</source>
        <translation>недостаточно памяти</translation>
    </message>
    <message>
        <source>Compression method not supported</source>
        <translation>метод сжатия не поддерживается</translation>
    </message>
    <message>
        <source>Premature end of file</source>
        <translation>файл обрывается раньше времени</translation>
    </message>
    <message>
        <source>Not a zip archive</source>
        <translation>это не ZIP-архив</translation>
    </message>
    <message>
        <source>Zip archive inconsistent</source>
        <translation>ZIP-архив несогласован</translation>
    </message>
    <message>
        <source>Encryption method not supported</source>
        <translation>метод шифрования не поддерживается</translation>
    </message>
    <message>
        <source>No password provided</source>
        <translation>пароль не задан</translation>
    </message>
    <message>
        <source>Wrong password provided</source>
        <translation>задан неверный пароль</translation>
    </message>
    <message>
        <source>Tell error: %1</source>
        <translation>ошибка определения позиции: %1</translation>
    </message>
    <message>
        <source>Compressed data invalid</source>
        <translation>сжатые данные повреждены</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>недостаточно памяти</translation>
    </message>
    <message>
        <source>no element found</source>
        <translation>не найден ни один элемент</translation>
    </message>
    <message>
        <source>not well-formed (invalid token)</source>
        <translation>неправильная разметка (недопустимая лексема)</translation>
    </message>
    <message>
        <source>unclosed token</source>
        <translation>незакрытая лексема</translation>
    </message>
    <message>
        <source>partial character</source>
        <translation>неполный символ</translation>
    </message>
    <message>
        <source>mismatched tag</source>
        <translation>несогласованный тег</translation>
    </message>
    <message>
        <source>duplicate attribute</source>
        <translation>повторяющийся атрибут</translation>
    </message>
    <message>
        <source>junk after document element</source>
        <translation>лишние данные после элемента документа</translation>
    </message>
    <message>
        <source>undefined entity</source>
        <translation>неопределённая сущность</translation>
    </message>
    <message>
        <source>reference to invalid character number</source>
        <translation>ссылка на недопустимый номер символа</translation>
    </message>
    <message>
        <source>XML or text declaration not at start of entity</source>
        <translation>объявление XML или текста не в начале сущности</translation>
    </message>
    <message>
        <source>unknown encoding</source>
        <translation>неизвестная кодировка</translation>
    </message>
    <message>
        <source>encoding specified in XML declaration is incorrect</source>
        <translation>кодировка, указанная в объявлении XML, неверна</translation>
    </message>
    <message>
        <source>unclosed CDATA section</source>
        <translation>незакрытый раздел CDATA</translation>
    </message>
    <message>
        <source>XML declaration not well-formed</source>
        <translation>неправильно построенное объявление XML</translation>
    </message>
    <message>
        <source>%1: the file is too large to open as a project (more than 4 GB of text)</source>
        <translation>%1: файл слишком велик, чтобы открыть его как проект (больше 4 ГБ текста)</translation>
    </message>
    <message>
        <source>Zlib error: %1</source>
        <translation>ошибка zlib: %1</translation>
    </message>
    <message>
        <source>data error</source>
        <translation>данные повреждены</translation>
    </message>
    <message>
        <source>stream error</source>
        <translation>ошибка потока</translation>
    </message>
    <message>
        <source>insufficient memory</source>
        <translation>недостаточно памяти</translation>
    </message>
    <message>
        <source>buffer error</source>
        <translation>ошибка буфера</translation>
    </message>
    <message>
        <source>A spline needs at least two values; the column has %1.</source>
        <translation>Для сплайна нужно не меньше двух значений; в столбце значений: %1.</translation>
    </message>
    <message>
        <source>%1 is encrypted with a password and cannot be read</source>
        <translation>%1 зашифрована паролем, её не прочитать</translation>
    </message>
    <message>
        <source>cell %1 holds more than 32767 characters, the most one cell may hold (it begins &quot;%2&quot;)</source>
        <translation>ячейка %1 содержит больше 32767 символов, больше, чем вмещает одна ячейка (она начинается с &quot;%2&quot;)</translation>
    </message>
    <message>
        <source>%1 is too large to open as a table: its cells hold more than %2 GB of text</source>
        <translation>Файл %1 слишком велик, чтобы открыть его как таблицу: в его ячейках больше %2 ГБ текста</translation>
    </message>
    <message>
        <source>the line holds more than 32767 characters, the most one cell may hold (it begins &quot;%1&quot;)</source>
        <translation>в строке больше 32767 символов, больше, чем вмещает одна ячейка (она начинается с &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>the part %1 nests its XML elements more than %2 deep</source>
        <translation>в части %1 элементы XML вложены глубже %2 уровней</translation>
    </message>
    <message>
        <source>the part %1 holds an XML tag longer than %2 MB</source>
        <translation>часть %1 содержит тег XML длиннее %2 МБ</translation>
    </message>
    <message>
        <source>%1, column %2, row %3: %4; a .ksdb data base cannot hold this table (CSV can)</source>
        <translation>%1, столбец %2, строка %3: %4; база данных .ksdb не может хранить эту таблицу (CSV может)</translation>
    </message>
    <message>
        <source>column %1, row %2: %3; a project file cannot hold this table</source>
        <translation>столбец %1, строка %2: %3; файл проекта не может хранить эту таблицу</translation>
    </message>
    <message>
        <source>the value %1 below an empty cell would move up</source>
        <translation>значение %1 под пустой ячейкой сместилось бы вверх</translation>
    </message>
    <message>
        <source>the column has no name, so it would merge into its neighbour</source>
        <translation>у столбца нет имени, поэтому он слился бы с соседним</translation>
    </message>
    <message>
        <source>the cell %1 holds a line break</source>
        <translation>ячейка %1 содержит перевод строки</translation>
    </message>
    <message>
        <source>the name %1 is a number, so the column would merge into its neighbour</source>
        <translation>имя %1 является числом, поэтому столбец слился бы с соседним</translation>
    </message>
    <message>
        <source>the cell %1 is not a number, so it would start a new column</source>
        <translation>ячейка %1 не является числом, поэтому с неё начался бы новый столбец</translation>
    </message>
    <message>
        <source>the cell %1 holds a NUL character, which a text file cannot keep</source>
        <translation>ячейка %1 содержит символ NUL, который текстовый файл не может хранить</translation>
    </message>
    <message>
        <source>the cell %1 holds the control character %2, which would make the file read as binary</source>
        <translation>ячейка %1 содержит управляющий символ %2, из-за которого файл читался бы как двоичный</translation>
    </message>
    <message>
        <source>%1 is empty: a CSV table needs at least its row of column names</source>
        <translation>%1 пуст: в таблице CSV должна быть хотя бы строка с именами столбцов</translation>
    </message>
    <message>
        <source>field %1 opens a quote that is never closed</source>
        <translation>поле %1 открывает кавычку, которая нигде не закрыта</translation>
    </message>
    <message>
        <source>field %1 goes on after its closing quote (a quote inside a quoted field is written twice)</source>
        <translation>поле %1 продолжается после закрывающей кавычки (кавычка внутри поля в кавычках пишется дважды)</translation>
    </message>
    <message>
        <source>field %1 holds more than 32767 characters, the most one cell may hold (it begins &quot;%2&quot;)</source>
        <translation>поле %1 содержит больше 32767 символов, больше, чем вмещает одна ячейка (оно начинается с &quot;%2&quot;)</translation>
    </message>
    <message>
        <source>column %1 begins too far below the others: the table would hold too many empty cells to be loaded</source>
        <translation>столбец %1 начинается слишком далеко ниже остальных: в таблице было бы слишком много пустых ячеек, чтобы её загрузить</translation>
    </message>
    <message>
        <source>%1. The file may use the other decimal separator: its numbers read as numbers with &apos;%2&apos;, and this computer uses &apos;%3&apos;</source>
        <translation>%1. Возможно, в файле другой десятичный разделитель: его числа читаются как числа с &apos;%2&apos;, а на этом компьютере используется &apos;%3&apos;</translation>
    </message>
    <message>
        <source>%1 declares %2 columns but holds %3. The file may use the other decimal separator: its numbers read as numbers with &apos;%4&apos;, and this computer uses &apos;%5&apos;</source>
        <translation>В %1 объявлено столбцов: %2, а содержится %3. Возможно, в файле другой десятичный разделитель: его числа читаются как числа с &apos;%4&apos;, а на этом компьютере используется &apos;%5&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value (column %2, row %3)</source>
        <translation>&apos;%1&apos; — недопустимое число с плавающей точкой (столбец %2, строка %3)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value (row %2)</source>
        <translation>&apos;%1&apos; — недопустимое число с плавающей точкой (строка %2)</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. It got shorter while it was read</source>
        <translation>Не удаётся прочитать файл &quot;%1&quot;. Он стал короче, пока его читали</translation>
    </message>
</context>
<context>
    <name>velmora::PageRules</name>
    <message>
        <source>A spline needs at least two values; the column has %1.</source>
        <translation>Для сплайна нужно не меньше двух значений; в столбце значений: %1.</translation>
    </message>
    <message>
        <source>Smoothing</source>
        <translation>Сглаживание</translation>
    </message>
    <message>
        <source>Smoothing ...</source>
        <translation>Сглаживание ...</translation>
    </message>
</context>
<context>
    <name>velmora::PageRun</name>
    <message>
        <source>Stop</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Возобн.</translation>
    </message>
</context>
<context>
    <name>velmora::PictureCaption</name>
    <message>
        <source>Schedule</source>
        <translation>График</translation>
    </message>
    <message>
        <source>Phase portrait</source>
        <translation>Фазовый портрет</translation>
    </message>
    <message>
        <source>Pseudo-phase portrait</source>
        <translation>Псевдофазовый портрет</translation>
    </message>
    <message>
        <source>5 Schedules</source>
        <translation>5 графиков</translation>
    </message>
    <message>
        <source>%1 (LSM %2)</source>
        <translation>%1 (МНК %2)</translation>
    </message>
    <message>
        <source>%1 (spline)</source>
        <translation>%1 (сплайн)</translation>
    </message>
    <message>
        <source>%1 (no smoothing)</source>
        <translation>%1 (без сглаживания)</translation>
    </message>
</context>
<context>
    <name>velmora::PictureExport</name>
    <message>
        <source>The picture could not be written.</source>
        <translation>Не удалось записать рисунок.</translation>
    </message>
    <message>
        <source>The PDF document could not be started.</source>
        <translation>Не удалось начать документ PDF.</translation>
    </message>
    <message>
        <source>The PDF document could not be written.</source>
        <translation>Не удалось записать документ PDF.</translation>
    </message>
    <message>
        <source>The printer could not print the chart.</source>
        <translation>Принтеру не удалось напечатать график.</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; could not print the chart.</source>
        <translation>Принтеру «%1» не удалось напечатать график.</translation>
    </message>
</context>
<context>
    <name>velmora::PicturePage</name>
    <message>
        <source>%1, max = %2</source>
        <translation>%1, макс. = %2</translation>
    </message>
    <message>
        <source>The page has no chart.</source>
        <translation>На странице нет графика.</translation>
    </message>
</context>
<context>
    <name>velmora::PortraitCharts</name>
    <message>
        <source>There is no number in column!</source>
        <translation>В столбце нет ни одного числа!</translation>
    </message>
    <message>
        <source>T= %1 s.</source>
        <translation>T= %1 с.</translation>
    </message>
    <message>
        <source> max= </source>
        <translation> макс= </translation>
    </message>
</context>
<context>
    <name>velmora::PortraitPage</name>
    <message>
        <source>%1 ms/p</source>
        <translation>%1 мс/т</translation>
    </message>
    <message>
        <source>Construction</source>
        <translation>Построение</translation>
    </message>
    <message>
        <source>Reading and smoothing ...</source>
        <translation>Чтение и сглаживание ...</translation>
    </message>
</context>
<context>
    <name>velmora::QtDialogService</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Don&apos;t save</source>
        <translation>Не сохранять</translation>
    </message>
</context>
<context>
    <name>velmora::SchedulePage</name>
    <message>
        <source>There is no number in column!</source>
        <translation>В столбце нет ни одного числа!</translation>
    </message>
    <message>
        <source>T= %1 s.</source>
        <translation>T= %1 с.</translation>
    </message>
    <message>
        <source>%1 max= %2</source>
        <translation>%1 макс= %2</translation>
    </message>
    <message>
        <source>%1 ms/p</source>
        <translation>%1 мс/т</translation>
    </message>
</context>
<context>
    <name>velmora::TForm1</name>
    <message>
        <source>&amp;Open data base</source>
        <translation>&amp;Открыть базу данных</translation>
    </message>
    <message>
        <source>Open data base</source>
        <translation>Открыть базу данных</translation>
    </message>
    <message>
        <source>&amp;Save to file</source>
        <translation>&amp;Сохранить в файл</translation>
    </message>
    <message>
        <source>Save as a picture</source>
        <translation>Сохранить как рисунок</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Печать</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;О программе</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>KORVANT system help</source>
        <translation>Справка системы KORVANT</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Management window</source>
        <translation>Окно управления</translation>
    </message>
    <message>
        <source>Open project</source>
        <translation>Открыть проект</translation>
    </message>
    <message>
        <source>Save project</source>
        <translation>Сохранить проект</translation>
    </message>
    <message>
        <source>Save project as</source>
        <translation>Сохранить проект как</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очист.</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Прерв.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Инструменты</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Сервис</translation>
    </message>
    <message>
        <source>&amp;Save as a picture</source>
        <translation>&amp;Сохранить как рисунок</translation>
    </message>
    <message>
        <source>KORVANT converter</source>
        <translation>Конвертер KORVANT</translation>
    </message>
    <message>
        <source>Quillmap</source>
        <translation>Quillmap</translation>
    </message>
    <message>
        <source>Reading %1 ...</source>
        <translation>Чтение %1 ...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>KORVANT system project(*.ksp)|*.ksp</source>
        <extracomment>File dialog filter: keep the &quot;|&quot; separators and the patterns.</extracomment>
        <translation>Проект системы KORVANT(*.ksp)|*.ksp</translation>
    </message>
    <message>
        <source>Data Base</source>
        <translation>База данных</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>График</translation>
    </message>
    <message>
        <source>Phase portrait</source>
        <translation>Фазовый портрет</translation>
    </message>
    <message>
        <source>Pseudo-phase portait</source>
        <translation>Псевдофазовый портрет</translation>
    </message>
    <message>
        <source>5 Schedules</source>
        <translation>5 графиков</translation>
    </message>
    <message>
        <source>bitmap file(*.bmp)|*.bmp|PNG picture(*.png)|*.png|PDF document(*.pdf)|*.pdf</source>
        <extracomment>File dialog filter: keep the &quot;|&quot; separators and the patterns.</extracomment>
        <translation>точечный рисунок(*.bmp)|*.bmp|рисунок PNG(*.png)|*.png|документ PDF(*.pdf)|*.pdf</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 уже существует.
Заменить его?</translation>
    </message>
    <message>
        <source>The picture could not be saved to %1:
%2</source>
        <translation>Не удалось сохранить рисунок в %1:
%2</translation>
    </message>
    <message>
        <source>No printer is installed.</source>
        <translation>Принтер не установлен.</translation>
    </message>
    <message>
        <source>Recent data bases</source>
        <translation>Последние базы данных</translation>
    </message>
    <message>
        <source>Recent projects</source>
        <translation>Последние проекты</translation>
    </message>
    <message>
        <source>The file %1 is no longer there; it is taken off the recent files.</source>
        <translation>Файла %1 больше нет; он убран из списка последних файлов.</translation>
    </message>
    <message>
        <source>Save the project?</source>
        <translation>Сохранить проект?</translation>
    </message>
    <message>
        <source>Excel files|*.xls;*.xlsx|KORVANT system data base|*.ksdb|TXT|*.txt|CSV table|*.csv;*.tsv</source>
        <extracomment>File dialog filter: keep the &quot;|&quot; separators and the patterns.</extracomment>
        <translation>Книги Excel|*.xls;*.xlsx|База данных системы KORVANT|*.ksdb|Текстовые файлы|*.txt|Таблица CSV|*.csv;*.tsv</translation>
    </message>
</context>
<context>
    <name>velmora::TForm4</name>
    <message>
        <source>Sample interval, s</source>
        <translation>Интервал отсчётов, с</translation>
    </message>
    <message>
        <source>The time between two rows of a table. The &quot;T= ... s.&quot; labels of the pages count the rows with it.</source>
        <translation>Время между двумя строками таблицы. По нему метки «T= ... с.» на страницах считают строки.</translation>
    </message>
    <message>
        <source>The column &quot;%1&quot; of the table opened steps by %2 s.</source>
        <translation>Столбец «%1» открытой таблицы идёт с шагом %2 с.</translation>
    </message>
    <message>
        <source>Use %1 s</source>
        <translation>Принять %1 с</translation>
    </message>
</context>
<context>
    <name>velmora::WindowFlow</name>
    <message>
        <source>VELMORA cannot open its main window: a part of the program is damaged or missing.
%1
Reinstall VELMORA.</source>
        <translation>VELMORA не может открыть главное окно: часть программы повреждена или отсутствует.
%1
Переустановите VELMORA.</translation>
    </message>
</context>
<context>
    <name>velmora::WindowModule</name>
    <message>
        <source>The file %1 is missing.</source>
        <translation>Файл %1 отсутствует.</translation>
    </message>
    <message>
        <source>The file %1 could not be loaded: %2</source>
        <translation>Не удалось загрузить файл %1: %2</translation>
    </message>
    <message>
        <source>The file %1 is not a part of VELMORA.</source>
        <translation>Файл %1 не является частью VELMORA.</translation>
    </message>
    <message>
        <source>The file %1 belongs to another version of VELMORA.</source>
        <translation>Файл %1 относится к другой версии VELMORA.</translation>
    </message>
    <message>
        <source>The folder of the program could not be found.</source>
        <translation>Не удалось найти папку программы.</translation>
    </message>
</context>
</TS>

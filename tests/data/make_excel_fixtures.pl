#!/usr/bin/perl
# Writes the .xls fixtures of the Excel reader tests into tests/data/ with
# Spreadsheet::WriteExcel (Debian's libspreadsheet-writeexcel-perl).  Formulas
# are given their cached results, since the reader shows what a workbook
# stores and WriteExcel does not calculate.
#   perl make_excel_fixtures.pl            the test fixtures
#   perl make_excel_fixtures.pl --bench F  a 65536 x 7 workbook F for bench/
use strict;
use warnings;
use File::Basename qw(dirname);
use Spreadsheet::WriteExcel;

my $here = dirname(__FILE__);

sub values_workbook {
    my $wb = Spreadsheet::WriteExcel->new("$here/xls_writeexcel.xls") or die "cannot write: $!";
    my $ws = $wb->add_worksheet('Flight');
    my $date = $wb->add_format(num_format => 'dd/mm/yyyy');
    my $stamp = $wb->add_format(num_format => 'yyyy-mm-dd hh:mm:ss');
    my @names = ('t', 'value', 'name', 'sum', 'when');
    $ws->write_string(0, $_, $names[$_]) for 0 .. $#names;
    my @t = (0, 0.5, 1, 1.5);
    my @v = (0.1, 1 / 3, 1e20, -2.5e-7);
    my @s = ('alpha', 'beta gamma', "\x{0412}\x{044B}\x{0441}\x{043E}\x{0442}\x{0430}", '');
    for my $i (0 .. 3) {
        $ws->write_number($i + 1, 0, $t[$i]);
        $ws->write_number($i + 1, 1, $v[$i]);
        $ws->write_string($i + 1, 2, $s[$i]) if $s[$i] ne '';
        $ws->write_formula($i + 1, 3, '=A' . ($i + 2) . '+10', undef, $t[$i] + 10);
    }
    $ws->write_date_time(1, 4, '2023-03-15T', $date);
    $ws->write_date_time(2, 4, '2023-03-15T12:30:15', $stamp);
    $ws->write_formula(5, 0, '="text"&"result"', undef, 'textresult');
    $ws->write_number(5, 1, 123456789);
    $ws->write_number(6, 2, 7);  # the last used cell: C7
    my $other = $wb->add_worksheet('Other');
    $other->write(0, 0, 'must not be read');
    $other->write(40, 10, 5);
    $wb->close();
}

sub one_cell_workbook {
    my $wb = Spreadsheet::WriteExcel->new("$here/xls_one_cell.xls") or die;
    $wb->add_worksheet()->write_number(0, 0, 2.5);
    $wb->close();
}

# A chart sheet before the first worksheet: the chart is moved to the front
# of WriteExcel's sheet list before the workbook is written.
sub chart_first_workbook {
    my $wb = Spreadsheet::WriteExcel->new("$here/xls_chart_first.xls") or die;
    my $data = $wb->add_worksheet('Data');
    my $chart = $wb->add_chart(type => 'line');
    $chart->add_series(values => '=Data!$A$2:$A$4');
    $data->write_string(0, 0, 'x');
    $data->write_string(0, 1, 'twice');
    $data->write_col(1, 0, [1, 2, 3]);
    $data->write_formula($_, 1, '=A' . ($_ + 1) . '*2', undef, 2 * $_) for 1 .. 3;
    my $other = $wb->add_worksheet('Other');
    $other->write(0, 0, 'other');
    my $sheets = $wb->{_worksheets};
    $wb->{_worksheets} = [$sheets->[1], $sheets->[0], $sheets->[2]];
    $wb->close();
}

sub bench_workbook {
    my ($file) = @_;
    my $wb = Spreadsheet::WriteExcel->new($file) or die "cannot write $file: $!";
    my $ws = $wb->add_worksheet('Flight');
    my @names = ('t', 'alt', 'speed', 'pitch', 'roll', 'yaw', 'label');
    $ws->write_string(0, $_, $names[$_]) for 0 .. $#names;
    srand(7);
    for my $r (1 .. 65535) {
        $ws->write_number($r, 0, $r * 0.5);
        $ws->write_number($r, 1, int(rand(12000)));
        $ws->write_number($r, 2, sprintf('%.3f', 200 + rand(600)));
        $ws->write_number($r, 3, rand(20) - 10);
        $ws->write_number($r, 4, sprintf('%.2f', rand(60) - 30));
        $ws->write_number($r, 5, sprintf('%.1f', rand(360)));
        $ws->write_string($r, 6, 'phase ' . ($r % 9));
    }
    $wb->close();
}

if (@ARGV == 2 && $ARGV[0] eq '--bench') {
    bench_workbook($ARGV[1]);
} else {
    values_workbook();
    one_cell_workbook();
    chart_first_workbook();
    # an OLE2 signature followed by nothing sound, and a cut-off workbook
    open(my $bad, '>:raw', "$here/xls_corrupt.xls") or die;
    print $bad "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "\x00" x 504, "not a compound file" x 40;
    close($bad);
    open(my $in, '<:raw', "$here/xls_writeexcel.xls") or die;
    local $/;
    my $whole = <$in>;
    close($in);
    open(my $cut, '>:raw', "$here/xls_truncated.xls") or die;
    print $cut substr($whole, 0, int(length($whole) / 2));
    close($cut);
}

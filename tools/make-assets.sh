#!/usr/bin/env bash
# Regenerates Velmora's pictures from scratch:
#   resources/images/banner.png                     619x97 RGBA banner at the top of the window
#   resources/images/banner@2x.png                  the same banner at twice the pixels, 1238x194
#   resources/icons/velmora.ico                     window icon: 32x32@4, 32x32@8, 48x48@8 bits
#   resources/icons/velmora-app.ico                 program icon: 16x16@4, 16x16@8 bits
#   resources/icons/hicolor/NxN/apps/velmora.png    desktop icons, N = 16 32 48 64 128 256
#
# Run by hand from anywhere (the outputs are committed; the build does not
# run this). It installs what it needs (asset_packages in packages.sh):
# ImageMagick 6 with the pango coder, python3 and the Noto CJK fonts. Text goes through
# pango so that fontconfig picks the Simplified Chinese face of the Noto
# collection; ImageMagick's own font lookup always takes the collection's
# first (Japanese) face. Running it twice gives byte-identical files.
set -euo pipefail

tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$tools")

source "$tools/packages.sh"
bash "$tools/install-deps.sh" "${asset_packages[@]}"

SERIF="Noto Serif CJK SC"
SANS="Noto Sans CJK SC"

die() { echo "make-assets: $*" >&2; exit 1; }

command -v convert >/dev/null || die "convert not found"
command -v python3 >/dev/null || die "python3 not found"
command -v fc-list >/dev/null || die "fc-list not found (apt-get install fontconfig)"
convert -list format 2>/dev/null | grep -qi '^ *PANGO' || die "ImageMagick has no pango coder (Debian: libmagickcore-6.q16-6-extra)"
for family in "$SERIF" "$SANS"; do
    fc-list :lang=zh family | grep -q "$family" || die "font '$family' not found (apt-get install fonts-noto-cjk)"
done

# One thread, no timestamps and no text chunks: the same input gives the
# same bytes, so regenerating does not show up as a change in git.
export MAGICK_THREAD_LIMIT=1
PNG_OPTS=(-strip -define "png:exclude-chunks=date,time" -interlace none)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# text OUT FONT_DESC COLOUR LETTER_SPACING_PX TEXT
# Renders TEXT on a transparent background, cropped to its ink.
text() {
    local out=$1 font=$2 colour=$3 spacing=$4 string=$5
    convert -background none \
        pango:"<span font_desc=\"$font\" foreground=\"$colour\" letter_spacing=\"$((spacing * 1024))\">$string</span>" \
        -trim +repage "$out"
}

# icon N OUT
# Velmora's mark at N x N pixels: the character 方 ("formula") in white on a
# rounded steel-blue square. Shapes are drawn four times larger and scaled
# down; the glyph is rendered at its final size so that it stays sharp.
# Up to 32 pixels the square fills the whole icon and the glyph is a bold
# sans, which holds up better than the serif at those sizes.
icon() {
    local n=$1 out=$2
    local s=$((n * 4)) margin font glyph
    if ((n <= 32)); then
        margin=0
        font="$SANS Bold $((n * 78 / 100))px"
    else
        margin=$((s / 32))
        font="$SERIF Bold $((n * 66 / 100))px"
    fi
    local radius=$((s * 20 / 100)) far=$((s - margin - 1))

    convert -size "${s}x${s}" xc:none -fill white \
        -draw "roundrectangle $margin,$margin $far,$far $radius,$radius" "$work/mask.png"
    # Vertical gradient, a soft light sheen over the upper half, and at
    # larger sizes a faint light rim just inside the edge.
    convert -size "${s}x${s}" gradient:'#8aa6c1-#2c4a68' \
        \( -size "${s}x${s}" xc:none -fill 'rgba(255,255,255,0.18)' \
           -draw "ellipse $((s / 2)),$((-s * 30 / 100)) $((s * 85 / 100)),$((s * 68 / 100)) 0,360" \
           -blur "0x$((s / 40 + 1))" \) -composite \
        "$work/face.png"
    if ((n >= 48)); then
        local w=$((s / 64 + 1)) inset=$((margin + s / 64 + 1))
        convert "$work/face.png" -fill none -stroke 'rgba(255,255,255,0.35)' -strokewidth "$w" \
            -draw "roundrectangle $inset,$inset $((s - inset - 1)),$((s - inset - 1)) $((radius - s / 64)),$((radius - s / 64))" \
            "$work/face.png"
    fi
    convert "$work/face.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite \
        -filter Lanczos -resize "${n}x${n}" "$work/base.png"

    text "$work/glyph.png" "$font" '#ffffff' 0 '方'
    # A soft dark shadow under the glyph lifts it off the gradient.
    glyph=$work/glyph-shadow.png
    convert "$work/glyph.png" \( +clone -background 'rgba(12,32,52,0.6)' -shadow "60x$((n / 64 + 0))+0+$((n / 32))" \) \
        +swap -background none -layers merge +repage "$glyph"
    convert "$work/base.png" "$glyph" -gravity center -compose over -composite \
        "${PNG_OPTS[@]}" "PNG32:$out"
}

# ico OUT SIZE:BITS...
# Quantises the mark to each palette depth and packs the images into OUT.
# Pixels less than half opaque become transparent (an ICO palette image has
# a 1-bit mask); they are filled with the square's darkest colour before
# quantising so that they do not use up a palette entry of their own.
ico() {
    local out=$1 spec size bits images=()
    shift
    for spec in "$@"; do
        size=${spec%%:*}
        bits=${spec##*:}
        local stem=$work/ico-$size-$bits
        [[ -f $work/mark-$size.png ]] || icon "$size" "$work/mark-$size.png"
        convert "$work/mark-$size.png" -alpha extract -threshold 50% -depth 8 "gray:$stem.mask"
        convert "$work/mark-$size.png" -channel A -threshold 50% +channel \
            -background '#2c4a68' -alpha remove -alpha off \
            -dither None -colors $(((1 << bits) - 1)) -depth 8 "rgb:$stem.rgb"
        images+=("$size:$bits:$stem.rgb:$stem.mask")
    done
    python3 "$tools/pack-ico.py" "$out" "${images[@]}"
}

# banner OUT K
# 619 x 97 at K times the pixels (K = 1 or 2): the mark, the name and a Chinese
# subtitle on a light silver to grey-blue gradient, with a faint herb sprig on
# the right. Every length is multiplied by K and the text rendered at its final
# size, so that the banner at twice the pixels is as sharp as at one.
banner() {
    local out=$1 k=$2 w=$((619 * $2)) h=$((97 * $2))

    # Leaves along the sprig's stem: x y angle length, worked out along the
    # stem's curve so that they alternate sides and shrink towards the tip.
    local leaves=(
        "483 79 1 27" "504 64 -72 25" "526 50 7 23" "547 38 -66 21"
        "569 27 14 19" "591 18 -58 18" "614 10 21 16"
    )
    local draw=() leaf x y angle len
    for leaf in "${leaves[@]}"; do
        read -r x y angle len <<<"$leaf"
        x=$((x * k)) y=$((y * k)) len=$((len * k))
        draw+=(-draw "push graphic-context translate $x,$y rotate $angle
            path 'M 0,0 C $((len / 4)),-$((len / 4)) $((len * 3 / 4)),-$((len / 4)) $len,0
                  C $((len * 3 / 4)),$((len / 4)) $((len / 4)),$((len / 4)) 0,0 Z'
            pop graphic-context")
    done

    # Horizontal silver to grey-blue, a white sheen fading downwards.
    convert -size "${h}x${w}" gradient:'#f7f9fb-#c9d5e1' -rotate -90 \
        \( -size "${w}x${h}" gradient:'rgba(255,255,255,0.6)-rgba(255,255,255,0)' \) -composite \
        "$work/banner-bg.png"
    convert -size "${w}x${h}" xc:none \
        -fill none -stroke 'rgba(64,94,124,0.20)' -strokewidth "$((3 * k / 2)).$((3 * k % 2 * 5))" \
        -draw "path 'M $((452 * k)),$((104 * k)) C $((498 * k)),$((64 * k)) $((548 * k)),$((30 * k)) $((614 * k)),$((10 * k))'" \
        -stroke none -fill 'rgba(72,104,136,0.15)' "${draw[@]}" \
        "$work/sprig.png"

    icon $((64 * k)) "$work/banner-mark.png"
    text "$work/name.png" "$SERIF Bold $((42 * k))px" '#2b4560' "$k" 'Velmora'
    text "$work/name-light.png" "$SERIF Bold $((42 * k))px" '#ffffff' "$k" 'Velmora'
    text "$work/subtitle.png" "$SERIF $((17 * k))px" '#4f647a' $((4 * k)) '中医方剂速查'

    # The name is engraved: a white copy K pixels lower shows as a light edge.
    convert "$work/banner-bg.png" "$work/sprig.png" -composite \
        "$work/banner-mark.png" -geometry "+$((18 * k))+$((16 * k))" -composite \
        "$work/name-light.png" -geometry "+$((97 * k))+$((18 * k))" -composite \
        "$work/name.png" -geometry "+$((96 * k))+$((17 * k))" -composite \
        "$work/subtitle.png" -geometry "+$((98 * k))+$((64 * k))" -composite \
        -fill '#ffffff' -draw "rectangle 0,0 $((w - 1)),$((k - 1))" \
        -fill '#9eacbb' -draw "rectangle 0,$((h - k)) $((w - 1)),$((h - 1))" \
        "${PNG_OPTS[@]}" "PNG32:$out"
}

mkdir -p "$root/resources/images" "$root/resources/icons"

banner "$root/resources/images/banner.png" 1
banner "$root/resources/images/banner@2x.png" 2

for n in 16 32 48 64 128 256; do
    dir=$root/resources/icons/hicolor/${n}x${n}/apps
    mkdir -p "$dir"
    icon "$n" "$work/mark-$n.png"
    cp "$work/mark-$n.png" "$dir/velmora.png"
done

ico "$root/resources/icons/velmora.ico" 32:4 32:8 48:8
ico "$root/resources/icons/velmora-app.ico" 16:4 16:8

python3 "$tools/check-assets.py" "$root"
echo "make-assets: pictures written under $root/resources"

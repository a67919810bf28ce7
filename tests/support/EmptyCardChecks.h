#pragma once

#include "Design/IconCircle.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

// An empty list's card as the list screens show it: its symbol, title and sentence centred in the card
// within 2 pt, the sentence as wide as the card allows up to `columnWidth`.
inline void expectCentredEmptyCard(QWidget* card, int columnWidth = 480)
{
    ASSERT_NE(card, nullptr);
    const int middle = card->rect().center().x();
    const auto centreOf = [card](const QWidget* piece) {
        return piece->mapTo(card, piece->rect().center()).x();
    };
    auto* circle = card->findChild<IconCircle*>();
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(centreOf(circle), middle, 2) << "symbol";
    const QList<QLabel*> labels = card->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_NEAR(centreOf(label), middle, 2);
    }
    const QLabel* sentence = labels.back()->wordWrap() ? labels.back() : labels.front();
    EXPECT_TRUE(sentence->wordWrap());
    EXPECT_EQ(sentence->width(), std::min(columnWidth, card->width() - 44)) << "the column takes the width it may";
}

#pragma once
// A click on a table's picture: open an idle table or offer the checkout of one in use,
// each after a yes/no question; refused while nobody is logged in.

#include <QString>
#include <functional>

class Prompter;
class TableBoard;

class TableClick {
public:
    TableClick(TableBoard& board, Prompter& prompter, std::function<bool()> isLoggedIn,
               std::function<void(int)> openCheckout);

    void ClickTable(int n);

    static QString CheckoutQuestion(int n);  // “3”号桌是否确定结账？
    static QString OpenQuestion(int n);      // “10”号桌是否确定开桌？

private:
    TableBoard& board_;
    Prompter& prompter_;
    std::function<bool()> isLoggedIn_;
    std::function<void(int)> openCheckout_;
};
